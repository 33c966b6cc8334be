/*
 * Clears the device's notifications at creation, on focus changes and on a settings change; the
 * preference is consulted in SetNotificationInfo alone.
 */
#include "monetization/LocalNotificationManager.h"

#include "platform/core/Context.h"
#include "platform/device/Device.h"
#include "services/PrefManager.h"

namespace gs {

namespace {

void clearAll() {
    service<Device>().notifications().clearAll();
}

}  // namespace

void LocalNotificationManager::onCreate() {
    Instance = this;
    SetNotificationInfo();
}

void LocalNotificationManager::onApplicationFocus(bool focus) {
    if (focus)
        clearAll();
    else
        SetNotificationInfo();
}

void LocalNotificationManager::SetNotificationInfo() {
    if (PrefManager::isNotificationEnable())
        clearAll();
}

void LocalNotificationManager::UpdateNoficication(bool value) {
    // Clearing comes before the test, so switching off clears too, whatever the stored preference
    // says.
    clearAll();
    if (value)
        SetNotificationInfo();
}

}  // namespace gs
