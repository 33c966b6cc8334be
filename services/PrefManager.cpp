/*
 * Turns each setting into calls on the device's key-value store, using the keys, fallbacks and
 * ranges declared in PrefKeys. Integer settings are read through one range check, and flags are
 * built on top of it; steering and level results are also clamped before they are written. The two
 * audio setters go on to notify the bus. Level results use keys built from a prefix and the level
 * number, and feed a running star total that has its own key.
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

int read(const IntPref& pref) {
    const int value = store().getInt(pref.key, pref.absent);
    // Both limits are inclusive. A pref declared without limits spans the whole int range, so this
    // test always passes for it.
    if (value >= pref.lowest && value <= pref.highest)
        return value;
    log::error("setting \"{}\" holds {}, outside {}..{}; using {}", pref.key, value, pref.lowest,
               pref.highest, pref.absent);
    return pref.absent;
}

bool onlyWhenOne(const IntPref& pref) {
    // A stray value such as 2 reads as off here.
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
    // Stored as given; the 0 to 999999 range is applied on reading, so a level outside it comes
    // back as 0 with an error line.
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
    // The returned Status is dropped: the setting is already stored, so a failing listener does
    // not undo it.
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
    // This pref declares no range of its own, so the clamp alone bounds it: a stored 100 gives 60,
    // a stored 0 gives 5, and an absent key gives 20.
    return std::clamp(read(PrefKeys::steerSensitivity), steerSensitivityMin, steerSensitivityMax);
}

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

namespace {

std::string levelKey(std::string_view prefix, int level) {
    return std::string(prefix) + std::to_string(level);
}

// Scores and stars read back as stored, but a negative or impossible value (a hand-edited
// store) counts as none.
int readBest(std::string_view prefix, int level, int highest) {
    const std::string key = levelKey(prefix, level);
    const int value = store().getInt(key, 0);
    // An absent key arrives as 0 and passes without an error line.
    if (value >= 0 && value <= highest)
        return value;
    log::error("setting \"{}\" holds {}, outside 0..{}; using 0", key, value, highest);
    return 0;
}

constexpr int mostStars = 3;
constexpr int mostScore = 100000000;

}  // namespace

int PrefManager::getLevelBestScore(int level) {
    return readBest(PrefKeys::levelBestScorePrefix, level, mostScore);
}

int PrefManager::getLevelBestStars(int level) {
    return readBest(PrefKeys::levelBestStarsPrefix, level, mostStars);
}

int PrefManager::getStarsTotal() {
    return read(PrefKeys::starsTotal);
}

void PrefManager::recordLevelResult(int level, int score, int stars) {
    // Clamping first keeps what is written inside the range readBest accepts; a larger score would
    // later read back as 0.
    score = std::clamp(score, 0, mostScore);
    stars = std::clamp(stars, 0, mostStars);
    if (score > getLevelBestScore(level))
        store().setInt(levelKey(PrefKeys::levelBestScorePrefix, level), score);
    // Read before the new stars are written, because the total needs the old best to work out the
    // growth.
    const int bestStars = getLevelBestStars(level);
    if (stars > bestStars) {
        store().setInt(levelKey(PrefKeys::levelBestStarsPrefix, level), stars);
        // Only the gain is added: with a best of 1, a result of 3 and a total of 10, the total
        // becomes 12. The cap matters because a total above the highest value would read back as
        // 0.
        store().setInt(PrefKeys::starsTotal.key,
                       std::min(getStarsTotal() + stars - bestStars, PrefKeys::starsTotal.highest));
    }
}

bool PrefManager::isHelpSeen() {
    return onlyWhenOne(PrefKeys::helpSeen);
}

void PrefManager::setHelpSeen() {
    writeFlag(PrefKeys::helpSeen, true);
}

}  // namespace gs
