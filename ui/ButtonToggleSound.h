#pragma once

#include "ui/ButtonToggle.h"

namespace gs {

// Sound effects on and off, stored and applied at once.
class ButtonToggleSound final : public ButtonToggle {
    GS_COMPONENT(ButtonToggleSound)
public:
    ButtonToggleSound() = default;
    ButtonToggleSound(const ButtonToggleSound&) = default;

    void onStart() override;
    void onToggle() override;
};

}  // namespace gs
