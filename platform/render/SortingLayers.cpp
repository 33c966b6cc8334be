/*
 * Keeps one list of layer names for the whole process, read from the settings on first use, and
 * turns a name into its position there. Reading and replacing both make sure that "Default" is in
 * the list, which index relies on for its fallback. Replacing or dropping the list also forgets
 * which names were warned about.
 */
#include "platform/render/SortingLayers.h"

#include "platform/core/Log.h"
#include "platform/data/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <set>

namespace gs {

namespace {

constexpr std::string_view kSettingsPath = "settings/sortingLayers";

struct State {
    std::optional<std::vector<std::string>> names;
    std::set<std::string, std::less<>> warned;
};

State& state() {
    static State s;
    return s;
}

std::vector<std::string> readSettings() {
    const std::vector<std::string> fallback{"Default"};
    if (!Resources::exists(kSettingsPath, "json"))
        return fallback;
    auto text = Resources::readText(kSettingsPath, "json");
    const std::string file = Resources::displayName(kSettingsPath, "json");
    if (!text) {
        log::error("sorting layers: cannot read {}", file);
        return fallback;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which is tested first
    // below.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("layers") ||
        !json["layers"].is_array()) {
        log::error("sorting layers: {} is not {{\"layers\": [names]}}", file);
        return fallback;
    }
    std::vector<std::string> names;
    for (const auto& n : json["layers"]) {
        // One bad entry rejects the whole list rather than shifting the layers after it.
        if (!n.is_string() || n.get<std::string>().empty()) {
            log::error("sorting layers: {} has a layer that is not a name", file);
            return fallback;
        }
        names.push_back(n.get<std::string>());
    }
    // A list of Back and Front becomes Default, Back, Front, with places 0, 1 and 2.
    if (std::find(names.begin(), names.end(), "Default") == names.end())
        names.insert(names.begin(), "Default");
    return names;
}

}  // namespace

// The reference must not be kept across reset, which destroys the vector.
const std::vector<std::string>& SortingLayers::names() {
    State& s = state();
    if (!s.names)
        s.names = readSettings();
    return *s.names;
}

int SortingLayers::index(std::string_view name) {
    const auto& all = names();
    if (name.empty())
        name = "Default";
    // A name listed twice counts at its first place.
    auto it = std::find(all.begin(), all.end(), name);
    if (it != all.end())
        return static_cast<int>(it - all.begin());
    State& s = state();
    if (!s.warned.contains(name)) {
        s.warned.emplace(name);
        log::warn("sorting layers: no layer '{}', drawing in 'Default'", name);
    }
    return static_cast<int>(std::find(all.begin(), all.end(), "Default") - all.begin());
}

void SortingLayers::setNames(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), "Default") == names.end())
        names.insert(names.begin(), "Default");
    state().names = std::move(names);
    state().warned.clear();
}

void SortingLayers::reset() {
    state().names.reset();
    state().warned.clear();
}

}  // namespace gs
