#pragma once

#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "ui/ButtonBase.h"

namespace gs {

// An on/off button: a click flips it, shows the matching sprite and calls onToggle. It reads
// its state once, when first shown, and does not follow changes made elsewhere.
class ButtonToggle : public ButtonBase {
    GS_COMPONENT(ButtonToggle)
public:
    ButtonToggle() = default;
    ButtonToggle(const ButtonToggle&) = default;

    Asset<Sprite> on;
    Asset<Sprite> off;
    bool isOn = false;
    // The image of this object, taken before the first frame.
    Ref<Image> img;

    bool IsOn() const { return isOn; }
    void IsOn(bool value);

    void fields(FieldVisitor& v) override;
    void onStart() override;
    void OnClick() override;
    virtual void onToggle() {}

    // The same as a click.
    void Toggle();
    void UpdateButtons();
};

}  // namespace gs
