#pragma once

#include "ui/ButtonToggle.h"

namespace gs {

// Inverted vertical steering on and off, stored; the pause panel puts it on the aircraft
// when it closes.
class ButtonToggleInvertY final : public ButtonToggle {
    GS_COMPONENT(ButtonToggleInvertY)
public:
    ButtonToggleInvertY() = default;
    ButtonToggleInvertY(const ButtonToggleInvertY&) = default;

    void onStart() override;
    void onToggle() override;
};

}  // namespace gs
