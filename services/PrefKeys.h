#pragma once

// Every key the game keeps in the settings store, spelled in one place with the value a read
// gets when the key is absent. PrefManager owns the player's settings and the level number;
// the ads manager (ads_removed), the store-rating component (rate_last_show_time) and the
// loading controller (version) read and write their own keys directly.
//
// Flags are stored as 1 and 0. Most read as on only when the stored value is 1; SoundEnable
// alone reads as on unless it is 0, so a stray value keeps the effects audible.

#include <limits>
#include <string_view>

namespace gs {

struct IntPref {
    std::string_view key;
    int absent;
    // Stored values are outside input: one outside this range reads as `absent`.
    int lowest = std::numeric_limits<int>::min();
    int highest = std::numeric_limits<int>::max();
};

struct StringPref {
    std::string_view key;
    std::string_view absent;
};

struct PrefKeys {
    // No game has a million levels; the cap keeps "level + 1" well inside an int.
    static constexpr IntPref currentLevel{"current_level", 0, 0, 999999};
    static constexpr StringPref localization{"Localization_lan", ""};
    static constexpr IntPref vibrateEnable{"VibrateEnable", 1};
    static constexpr IntPref notificationEnable{"NotificationEnable", 1};
    static constexpr IntPref bgMusiceEnable{"BgMusiceEnable", 1};
    static constexpr IntPref soundEnable{"SoundEnable", 1};
    static constexpr IntPref adsRemoved{"ads_removed", 0};
    // Whole seconds since 1970-01-01 00:00 local wall-clock time.
    static constexpr IntPref rateLastShowTime{"rate_last_show_time", 0};
    static constexpr StringPref version{"version", ""};
    // Steering: degrees the aircraft turns per inch of drag, and 1 when a drag up raises the
    // nose.
    static constexpr IntPref steerSensitivity{"SteerSensitivity", 20};
    static constexpr IntPref steerInvertY{"SteerInvertY", 0};
    // A level's best score and best stars, by the zero-based level number after the prefix
    // ("level_best_score_0" for the first level), and the stars of every level's best added
    // up.
    static constexpr std::string_view levelBestScorePrefix = "level_best_score_";
    static constexpr std::string_view levelBestStarsPrefix = "level_best_stars_";
    static constexpr IntPref starsTotal{"stars_total", 0, 0, 3 * 1000000};
    // Whether the first-time help has been seen and put away.
    static constexpr IntPref helpSeen{"help_seen", 0};
    // Left by older builds; only the level-cache clearing deletes it.
    static constexpr std::string_view currentLevelCache = "currentLevelCache";
};

}  // namespace gs
