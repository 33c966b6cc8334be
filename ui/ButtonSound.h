#pragma once

#include "ui/ButtonBase.h"

namespace gs {

// The click sound of a button; it sits beside the button's other behaviour, and both run on
// each click.
class ButtonSound final : public ButtonBase {
    GS_COMPONENT(ButtonSound)
public:
    ButtonSound() = default;
    ButtonSound(const ButtonSound&) = default;

    void OnClick() override;
};

}  // namespace gs
