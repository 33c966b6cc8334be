/*
 * Maps typed getters and setters onto single reads and writes of the device's key-value store,
 * with keys, fallbacks and ranges taken from PrefKeys. Integer reads pass through one range check,
 * and the flag getters compare its result with 1 or 0. The music and sound setters write first and
 * publish second, because a listener reads the setting again inside the publishing call.
 */
#include "services/PrefManager.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "services/MessageManager.h"
#include "services/PrefKeys.h"

#include <algorithm>

namespace gs {

namespace {

KeyValueStore& store() {
    return service<Device>().store();
}

// A stored current_level of 1000000 is above 999999, so it is logged and read as 0. The stored
// value stays as it is, so the error line comes back at each read.
int read(const IntPref& pref) {
    const int value = store().getInt(pref.key, pref.absent);
    if (value >= pref.lowest && value <= pref.highest)
        return value;
    log::error("setting \"{}\" holds {}, outside {}..{}; using {}", pref.key, value, pref.lowest,
               pref.highest, pref.absent);
    return pref.absent;
}

// A missing key gives the pref's absent value first, so VibrateEnable reads as on when never
// written; a stored 2 reads as off.
bool onlyWhenOne(const IntPref& pref) {
    return read(pref) == 1;
}

void writeFlag(const IntPref& pref, bool on) {
    store().setInt(pref.key, on ? 1 : 0);
}

}  // namespace

int PrefManager::getCurrentLevel() {
    return read(PrefKeys::currentLevel);
}

void PrefManager::setCurrentLevel(int level) {
    store().setInt(PrefKeys::currentLevel.key, level);
}

std::string PrefManager::getLocalizetion() {
    return store().getString(PrefKeys::localization.key, PrefKeys::localization.absent);
}

void PrefManager::setLocalization(std::string_view lan) {
    store().setString(PrefKeys::localization.key, lan);
}

bool PrefManager::isVibrateEnable() {
    return onlyWhenOne(PrefKeys::vibrateEnable);
}

void PrefManager::setVibrateEnable(bool on) {
    writeFlag(PrefKeys::vibrateEnable, on);
}

bool PrefManager::isNotificationEnable() {
    return onlyWhenOne(PrefKeys::notificationEnable);
}

void PrefManager::setNotificationEnable(bool on) {
    writeFlag(PrefKeys::notificationEnable, on);
}

bool PrefManager::isBgMusiceEnable() {
    return onlyWhenOne(PrefKeys::bgMusiceEnable);
}

void PrefManager::setBgMusiceEnable(bool on) {
    writeFlag(PrefKeys::bgMusiceEnable, on);
    MessageManager::instance().Publish(MessageManager::Event::MUSIC_STATUS_CHANGE);
}

bool PrefManager::isSoundEnable() {
    return read(PrefKeys::soundEnable) != 0;
}

void PrefManager::setSoundEnable(bool enable) {
    writeFlag(PrefKeys::soundEnable, enable);
    MessageManager::instance().Publish(MessageManager::Event::SOUND_STATUS_CHANGE);
}

int PrefManager::getSteerSensitivity() {
    return std::clamp(read(PrefKeys::steerSensitivity), steerSensitivityMin, steerSensitivityMax);
}

// Clamped before the write as well: 90 is stored as 60, 0 as 5.
void PrefManager::setSteerSensitivity(int degreesPerInch) {
    store().setInt(PrefKeys::steerSensitivity.key,
                   std::clamp(degreesPerInch, steerSensitivityMin, steerSensitivityMax));
}

bool PrefManager::isSteerInvertY() {
    return onlyWhenOne(PrefKeys::steerInvertY);
}

void PrefManager::setSteerInvertY(bool on) {
    writeFlag(PrefKeys::steerInvertY, on);
}

}  // namespace gs
