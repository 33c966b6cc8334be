/*
 * Holds the one shared configuration record and builds it from JSON. First use goes through init,
 * which takes the cached record or a default one; a record can also be handed in, or dropped so
 * that the next use loads again. Parsing starts from a default record and lets typed read helpers
 * overwrite a field only once its value has passed every check. The list getters fill an empty
 * list on demand, and the difficulty lookup relies on that.
 */
#include "services/RemoteConfig.h"

#include "platform/core/Log.h"
#include "services/FileHelper.h"
#include "services/PathHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace gs {

namespace {

// Empty means not built yet, which is different from a record made of defaults.
std::optional<RemoteConfig>& shared() {
    static std::optional<RemoteConfig> record;
    return record;
}

// A member of the wrong type keeps its default alone, so one stray value does not cost the
// record the members around it.
void keepDefault(const char* name, const char* expected, const nlohmann::json& value) {
    // Only logs; the default survives because callers return without touching their output.
    log::error("remote config: member '{}' is {}, not {}; it keeps its default", name, value.dump(),
               expected);
}

// A member set to null counts as left out.
const nlohmann::json* member(const nlohmann::json& json, const char* name) {
    auto it = json.find(name);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

void read(const nlohmann::json& json, const char* name, int& out) {
    const nlohmann::json* v = member(json, name);
    if (!v)
        return;
    constexpr auto lowest = static_cast<double>(std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double>(std::numeric_limits<int>::max());
    if (v->is_number_integer()) {
        // The library keeps non-negative parsed integers as unsigned, so that case is tested first
        // in its own type; read as int64_t, a huge one could wrap to a negative number. 3000000000
        // fails the test and the default stays.
        if (v->is_number_unsigned() ? v->get<uint64_t>() <= std::numeric_limits<int>::max()
                                    : v->get<int64_t>() >= std::numeric_limits<int>::min() &&
                                          v->get<int64_t>() <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(v->get<int64_t>());
            return;
        }
    } else if (v->is_number_float()) {
        // Tools that write every number as a real give 0.0 for 0: a whole real is that int.
        const double d = v->get<double>();
        // The range is checked before the cast, since converting a double that does not fit an int
        // is undefined. 2.0 gives 2, while 2.5 differs from its floor and is refused.
        if (std::isfinite(d) && d == std::floor(d) && d >= lowest && d <= highest) {
            out = static_cast<int>(d);
            return;
        }
    }
    keepDefault(name, "a whole number", *v);
}

void read(const nlohmann::json& json, const char* name, float& out) {
    const nlohmann::json* v = member(json, name);
    if (!v)
        return;
    // Integers are accepted too, so 60 and 60.0 both work; a quoted "60" is not a number and keeps
    // the default.
    if (!v->is_number() || !std::isfinite(v->get<double>())) {
        keepDefault(name, "a number", *v);
        return;
    }
    out = v->get<float>();
}

void read(const nlohmann::json& json, const char* name, std::vector<std::string>& out) {
    const nlohmann::json* v = member(json, name);
    if (!v)
        return;
    // Collected aside so that a bad entry halfway through leaves the output whole.
    std::vector<std::string> list;
    if (v->is_array()) {
        for (const nlohmann::json& entry : *v) {
            if (!entry.is_string()) {
                list.clear();
                break;
            }
            list.push_back(entry.get<std::string>());
        }
        // A bad entry cleared the list, so its size 0 cannot match an array holding at least that
        // entry. An empty array does match, and sets an empty list that the getters later replace
        // with the default.
        if (list.size() == v->size()) {
            out = std::move(list);
            return;
        }
    }
    keepDefault(name, "an array of strings", *v);
}

}  // namespace

RemoteConfig& RemoteConfig::Instance() {
    if (!shared())
        init();
    // init always leaves a record behind, so the dereference is valid.
    return *shared();
}

void RemoteConfig::Instance(RemoteConfig record) {
    // An existing record is assigned in place, which is why references to it stay valid.
    shared() = std::move(record);
}

void RemoteConfig::init() {
    std::optional<RemoteConfig> cached =
        FileHelper::GetJsonDataFromCaches<RemoteConfig>(PathHelper::CACHE_REMOTE_CONFIG_FILE);
    shared() = cached ? std::move(*cached) : RemoteConfig();
}

void RemoteConfig::reset() {
    // Destroys the record, so a reference obtained from Instance earlier must not be used after
    // this.
    shared().reset();
}

RemoteConfig RemoteConfig::fromJson(const nlohmann::json& json) {
    if (!json.is_object())
        throw std::invalid_argument("expected a JSON object");
    RemoteConfig c;
    read(json, "is_interstitial_open", c.is_interstitial_open);
    read(json, "is_rewardvideo_open", c.is_rewardvideo_open);
    read(json, "interstitial_pause_interval", c.interstitial_pause_interval);
    read(json, "interstitial_level_interval", c.interstitial_level_interval);
    read(json, "interstitial_level_show", c.interstitial_level_show);
    read(json, "interstitial_time_interval", c.interstitial_time_interval);
    read(json, "is_banner_open", c.is_banner_open);
    read(json, "banner_show_level", c.banner_show_level);
    read(json, "fail_ads_factor", c.fail_ads_factor);
    read(json, "is_native_open", c.is_native_open);
    read(json, "withoutBannerDevice", c.withoutBannerDevice);
    read(json, "levelOrder", c.levelOrder);
    // When absent or null, the rows stay empty, which selects the built-in ones.
    if (const nlohmann::json* rows = member(json, "difficulty"))
        c.difficulty = LevelDifficulty::rowsFromJson(*rows);
    return c;
}

const std::vector<std::string>& RemoteConfig::defaultWithoutBannerDevice() {
    static const std::vector<std::string> models{
        "iPad1,1",  "iPad1,2", "iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4", "iPad2,5", "iPad2,6",
        "iPadmini", "iPad2,7", "iPad3,1", "iPad3,2", "iPad3,3", "iPad3,4", "iPad3,5", "iPad3,6",
        "iPad4,1",  "iPad4,2", "iPad4,3", "iPad4,4", "iPad4,5", "iPad4,6"};
    return models;
}

const std::vector<std::string>& RemoteConfig::defaultLevelOrder() {
    static const std::vector<std::string> order{"Air", "Land", "Rotate"};
    return order;
}

const std::vector<std::string>& RemoteConfig::getWithoutBannerDevice() {
    // The default is written into the record itself, so the returned reference points at a member
    // and lives as long as the record.
    if (withoutBannerDevice.empty())
        withoutBannerDevice = defaultWithoutBannerDevice();
    return withoutBannerDevice;
}

const LevelDifficulty& RemoteConfig::difficultyFor(int levelNumber) {
    // This is the number of level kinds in one pass of the order. It cannot be zero, because
    // getLevelOrder refills an empty list, so the division below is defined.
    const int loops = static_cast<int>(getLevelOrder().size());
    // With the three default kinds, levels 0 to 2 fall in loop 0 and level 7 in loop 2 (7 / 3). A
    // negative level counts as level 0.
    return LevelDifficulty::forLoop(difficulty, std::max(levelNumber, 0) / loops);
}

const std::vector<std::string>& RemoteConfig::getLevelOrder() {
    if (levelOrder.empty())
        levelOrder = defaultLevelOrder();
    return levelOrder;
}

}  // namespace gs
