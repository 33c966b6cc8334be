/*
 * Starts from the stored steering preference, once the base has found the image, and saves every
 * flip.
 */
#include "ui/ButtonToggleInvertY.h"

#include "services/PrefManager.h"

namespace gs {

void ButtonToggleInvertY::onStart() {
    ButtonToggle::onStart();
    IsOn(PrefManager::isSteerInvertY());
}

void ButtonToggleInvertY::onToggle() {
    PrefManager::setSteerInvertY(isOn);
}

}  // namespace gs
