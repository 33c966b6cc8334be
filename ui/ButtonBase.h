#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace gs {

// The base of the game's button behaviours: it hands the click of the UI button on its own
// object to OnClick, the most derived one. Without a button it does nothing.
class ButtonBase : public Behaviour {
    GS_COMPONENT(ButtonBase)
public:
    ButtonBase() = default;
    ButtonBase(const ButtonBase&) = default;

    // The button of this object, taken on creation.
    Ref<Button> btn;

    void onCreate() override;
    void onStart() override {}

    virtual void OnClick() {}
};

}  // namespace gs
