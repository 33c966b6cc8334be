#pragma once

#include "ui/ButtonToggle.h"

namespace gs {

// Vibration on and off, stored.
class ButtonToggleVibrate final : public ButtonToggle {
    GS_COMPONENT(ButtonToggleVibrate)
public:
    ButtonToggleVibrate() = default;
    ButtonToggleVibrate(const ButtonToggleVibrate&) = default;

    void onStart() override;
    void onToggle() override;
};

}  // namespace gs
