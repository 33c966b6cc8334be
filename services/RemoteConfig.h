#pragma once

// The remotely tunable values: the ad policy's switches and intervals, the order of level
// kinds and how hard each loop of that order plays (LevelDifficulty.h). One shared record serves
// the run. It is read once, on first use, from the cache file data/remote.data (one JSON object
// whose members are the fields below, every one optional, others ignored) or, without that file,
// made from the defaults. It is never written back.
//
// A cache file that is not such an object (bad JSON, not an object) is logged and left as it
// is on disk, and the run goes on with the defaults. A member of the wrong type is logged and
// keeps its default alone; a whole real number ("is_banner_open": 0.0) in an int member is
// that int.

#include "services/LevelDifficulty.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace gs {

class RemoteConfig {
public:
    RemoteConfig() = default;

    // The shared record, built by `init()` on first use.
    static RemoteConfig& Instance();
    // Replaces the shared record; references from `Instance()` see the new values.
    static void Instance(RemoteConfig record);
    // Builds the shared record from the cache file, or from the defaults without one.
    static void init();
    // Forgets the shared record, so the next use reads the cache file again.
    static void reset();

    // Members found in `json` over the defaults; throws std::invalid_argument when `json` is not
    // an object. A member of the wrong type keeps its default, with an error line.
    static RemoteConfig fromJson(const nlohmann::json& json);

    // Never empty: a missing or empty list is replaced, in this record, by the default one.
    const std::vector<std::string>& getWithoutBannerDevice();
    const std::vector<std::string>& getLevelOrder();

    // The difficulty row of a level number: the loop of the level order it falls in picks it.
    const LevelDifficulty& difficultyFor(int levelNumber);

    static const std::vector<std::string>& defaultWithoutBannerDevice();
    static const std::vector<std::string>& defaultLevelOrder();

    int is_interstitial_open = 1;
    int is_rewardvideo_open = 1;
    float interstitial_pause_interval = 60;
    int interstitial_level_interval = 2;
    int interstitial_level_show = 3;
    float interstitial_time_interval = 90;
    int is_banner_open = 1;
    int banner_show_level = 3;
    int fail_ads_factor = 3;
    int is_native_open = 1;
    std::vector<std::string> withoutBannerDevice;
    std::vector<std::string> levelOrder;
    // Empty: the built-in rows.
    std::vector<LevelDifficulty> difficulty;
};

}  // namespace gs
