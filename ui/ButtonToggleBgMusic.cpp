/*
 * Loads the stored music setting at start and writes it back on each toggle.
 */
#include "ui/ButtonToggleBgMusic.h"

#include "services/PrefManager.h"

namespace gs {

void ButtonToggleBgMusic::onStart() {
    ButtonToggle::onStart();
    IsOn(PrefManager::isBgMusiceEnable());
}

void ButtonToggleBgMusic::onToggle() {
    PrefManager::setBgMusiceEnable(isOn);
}

}  // namespace gs
