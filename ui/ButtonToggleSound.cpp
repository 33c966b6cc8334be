/*
 * Mirrors the stored sound setting at start and saves the new state after each click.
 */
#include "ui/ButtonToggleSound.h"

#include "services/PrefManager.h"

namespace gs {

void ButtonToggleSound::onStart() {
    ButtonToggle::onStart();
    IsOn(PrefManager::isSoundEnable());
}

void ButtonToggleSound::onToggle() {
    PrefManager::setSoundEnable(isOn);
}

}  // namespace gs
