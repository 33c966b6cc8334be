/*
 * Reads the vibration preference after the base start, which finds the image, and stores each
 * change.
 */
#include "ui/ButtonToggleVibrate.h"

#include "services/PrefManager.h"

namespace gs {

void ButtonToggleVibrate::onStart() {
    ButtonToggle::onStart();
    IsOn(PrefManager::isVibrateEnable());
}

void ButtonToggleVibrate::onToggle() {
    PrefManager::setVibrateEnable(isOn);
}

}  // namespace gs
