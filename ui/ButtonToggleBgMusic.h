#pragma once

#include "ui/ButtonToggle.h"

namespace gs {

// Background music on and off, stored and applied at once.
class ButtonToggleBgMusic final : public ButtonToggle {
    GS_COMPONENT(ButtonToggleBgMusic)
public:
    ButtonToggleBgMusic() = default;
    ButtonToggleBgMusic(const ButtonToggleBgMusic&) = default;

    void onStart() override;
    void onToggle() override;
};

}  // namespace gs
