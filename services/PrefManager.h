#pragma once

// Typed access to the player's settings and the level number in the device's settings store.
// Nothing is cached: every getter reads the store, so a value written by anyone (another
// process included) is seen at once.
//
// The music and sound setters publish MUSIC_STATUS_CHANGE / SOUND_STATUS_CHANGE on the bus
// after the write, every time they are called, so listeners read the new value back through
// the getters.

#include <string>
#include <string_view>

namespace gs {

class PrefManager {
public:
    PrefManager() = delete;

    static int getCurrentLevel();
    static void setCurrentLevel(int level);

    // "" until a language was chosen.
    static std::string getLocalizetion();
    static void setLocalization(std::string_view lan);

    static bool isVibrateEnable();
    static void setVibrateEnable(bool on);

    static bool isNotificationEnable();
    static void setNotificationEnable(bool on);

    static bool isBgMusiceEnable();
    static void setBgMusiceEnable(bool on);

    static bool isSoundEnable();
    static void setSoundEnable(bool enable);

    // Degrees per inch of drag, within [steerSensitivityMin, steerSensitivityMax]; a stored
    // value outside them reads as the nearer limit.
    static constexpr int steerSensitivityMin = 5;
    static constexpr int steerSensitivityMax = 60;
    static int getSteerSensitivity();
    static void setSteerSensitivity(int degreesPerInch);

    static bool isSteerInvertY();
    static void setSteerInvertY(bool on);

    // The best a level has been played (zero-based level number): 0 when never won or scored.
    static int getLevelBestScore(int level);
    static int getLevelBestStars(int level);
    // The stars of every level's best, added up.
    static int getStarsTotal();
    // Keeps a level's result where it beats the stored best; the total of stars grows by what
    // the level's best stars grew.
    static void recordLevelResult(int level, int score, int stars);

    static bool isHelpSeen();
    static void setHelpSeen();
};

}  // namespace gs
