/*
 * Turns clip JSON into curves and events ordered by time, and works out a curve's value at a given
 * moment. Parsing fills a local clip step by step and returns a LoadFailure at the first thing
 * that doesn't fit, so a half-read clip never reaches the caller. The shape of a key's value
 * depends on its curve's property, which is therefore resolved before the keys are read. Sorting
 * during parsing is what lets sampling use a binary search, and lets Animator stop at the first
 * event that isn't due.
 */
#include "platform/render/AnimationClip.h"

#include "platform/data/JsonAsset.h"

#include <algorithm>
#include <optional>

namespace gs {

namespace {

struct PropertyName {
    std::string_view name;
    AnimationClip::Property property;
};

// Names must match exactly, including case. A new property needs a row here, a case in
// Animator::applyPose and, unless its value is three numbers, one in readValue.
constexpr std::array<PropertyName, 6> kProperties{{
    {"localPosition", AnimationClip::Property::LocalPosition},
    {"localScale", AnimationClip::Property::LocalScale},
    {"localEulerAngles", AnimationClip::Property::LocalEulerAngles},
    {"color", AnimationClip::Property::Color},
    {"alpha", AnimationClip::Property::Alpha},
    {"active", AnimationClip::Property::Active},
}};

// Returns nullopt for an unknown name, which fromJson reports along with the curve's index.
std::optional<AnimationClip::Property> propertyNamed(std::string_view name) {
    for (const auto& p : kProperties)
        if (p.name == name)
            return p.property;
    return std::nullopt;
}

// Reads one key value for the property; the error names what was expected.
std::optional<std::string> readValue(const nlohmann::json& v, AnimationClip::Curve& curve,
                                     AnimationClip::Key& key) {
    using P = AnimationClip::Property;
    switch (curve.property) {
        case P::Active:
            if (!v.is_boolean())
                return "expected true or false";
            // Stored as 1 or 0 in the first slot, so that keys of every property share one type;
            // Animator::applyPose turns it back with a threshold of 0.5.
            key.value[0] = v.get<bool>() ? 1.0f : 0.0f;
            curve.components = 1;
            return std::nullopt;
        case P::Alpha:
            if (!v.is_number())
                return "expected a number";
            key.value[0] = v.get<float>();
            curve.components = 1;
            return std::nullopt;
        default: {
            // Only a color may have a fourth number, its alpha. The upper bound also keeps the
            // loop below inside the four slots of key.value.
            const size_t lo = 3, hi = curve.property == P::Color ? 4 : 3;
            if (!v.is_array() || v.size() < lo || v.size() > hi)
                return hi == 4 ? "expected 3 or 4 numbers" : "expected 3 numbers";
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_number())
                    return "expected numbers";
                key.value[i] = v[i].get<float>();
            }
            // For a color this is 3 or 4, and Animator::applyPose reads the fourth number as alpha
            // only when it is 4.
            curve.components = static_cast<int>(v.size());
            return std::nullopt;
        }
    }
}

}  // namespace

std::array<float, 4> AnimationClip::Curve::sample(float t) const {
    if (keys.empty())
        return {};
    // These two end tests also protect the search below: with t strictly between the first and
    // last times, there is a key on either side of it, so both next and next - 1 are valid.
    if (t <= keys.front().time)
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;
    // Finds the first key strictly later than t, so a key exactly at t becomes a. With keys at 0,
    // 0.5, 0.5 and 1, t = 0.5 takes the second of the two middle keys, which makes a jump in value
    // possible.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float v, const Key& k) { return v < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    // Active keeps the earlier key's value until the next key is reached. The time test keeps the
    // division below from a zero span.
    if (property == Property::Active || b.time <= a.time)
        return a.value;
    const float f = (t - a.time) / (b.time - a.time);
    std::array<float, 4> out{};
    for (size_t i = 0; i < 4; ++i)
        out[i] = a.value[i] + (b.value[i] - a.value[i]) * f;
    return out;
}

// The json is const, and nlohmann's operator[] must not be given a missing key on a const object,
// so each optional or required key is tested with contains before it is read.
LoadResult<AnimationClip> AnimationClip::fromJson(const nlohmann::json& json) {
    if (!json.is_object())
        return LoadFailure{"expected an object"};
    // A misspelled top-level key fails the load instead of being ignored. Keys inside curves and
    // events are not checked this way.
    for (const auto& [key, value] : json.items())
        if (key != "length" && key != "loop" && key != "curves" && key != "events")
            return LoadFailure{"unknown key '" + key + "'"};
    AnimationClip clip;
    // Latest time of any key or event seen so far; it becomes the length when the JSON gives none.
    float lastTime = 0;
    if (json.contains("loop")) {
        if (!json["loop"].is_boolean())
            return LoadFailure{"'loop': expected true or false"};
        clip.loop = json["loop"].get<bool>();
    }
    if (json.contains("curves")) {
        if (!json["curves"].is_array())
            return LoadFailure{"'curves': expected a list"};
        for (size_t c = 0; c < json["curves"].size(); ++c) {
            const auto& cj = json["curves"][c];
            const std::string where = "curve " + std::to_string(c);
            // An empty key list is refused here because keys.back() is read below.
            if (!cj.is_object() || !cj.contains("property") || !cj["property"].is_string() ||
                !cj.contains("keys") || !cj["keys"].is_array() || cj["keys"].empty())
                return LoadFailure{where + ": expected {\"path\", \"property\", \"keys\": [...]}"};
            Curve curve;
            if (cj.contains("path")) {
                if (!cj["path"].is_string())
                    return LoadFailure{where + ": 'path' is not a string"};
                curve.path = cj["path"].get<std::string>();
            }
            auto prop = propertyNamed(cj["property"].get<std::string>());
            if (!prop)
                return LoadFailure{where + ": no property '" + cj["property"].get<std::string>() +
                                   "'"};
            // Must be set before the loop, since readValue chooses the expected value shape by it.
            curve.property = *prop;
            for (const auto& kj : cj["keys"]) {
                if (!kj.is_object() || !kj.contains("time") || !kj["time"].is_number() ||
                    !kj.contains("value"))
                    return LoadFailure{where + ": a key is not {\"time\", \"value\"}"};
                Key key;
                key.time = kj["time"].get<float>();
                if (key.time < 0)
                    return LoadFailure{where + ": a key has a negative time"};
                if (auto err = readValue(kj["value"], curve, key))
                    return LoadFailure{where + ": 'value': " + *err};
                curve.keys.push_back(key);
            }
            // Stable, so two keys at the same time stay in file order: the first is the value
            // approached, the second the value continued from.
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const Key& a, const Key& b) { return a.time < b.time; });
            lastTime = std::max(lastTime, curve.keys.back().time);
            clip.curves.push_back(std::move(curve));
        }
    }
    if (json.contains("events")) {
        if (!json["events"].is_array())
            return LoadFailure{"'events': expected a list"};
        for (const auto& ej : json["events"]) {
            if (!ej.is_object() || !ej.contains("time") || !ej["time"].is_number() ||
                !ej.contains("method") || !ej["method"].is_string())
                return LoadFailure{"an event is not {\"time\", \"method\"}"};
            Event e{ej["time"].get<float>(), ej["method"].get<std::string>()};
            // Both sides of the first dot must be non-empty: "Dialog.onShown" passes, while
            // "onShown", ".onShown" and "Dialog." fail. Whether such a type or method exists is
            // not checked here.
            const size_t dot = e.method.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == e.method.size())
                return LoadFailure{"event method '" + e.method + "' is not TypeName.method"};
            if (e.time < 0)
                return LoadFailure{"event '" + e.method + "' has a negative time"};
            lastTime = std::max(lastTime, e.time);
            clip.events.push_back(std::move(e));
        }
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
    }
    // An explicit length replaces this and may differ from it. With the last key at 0.5 and a
    // length of 2, the final values are held for 1.5 seconds; with a length of 0.3, the pose stops
    // at its 0.3 value.
    clip.length = lastTime;
    if (json.contains("length")) {
        if (!json["length"].is_number() || json["length"].get<float>() < 0)
            return LoadFailure{"'length': expected a number of seconds"};
        clip.length = json["length"].get<float>();
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::load(const std::string& path) {
    return loadJsonAsset<AnimationClip>(path, "animation", &AnimationClip::fromJson);
}

}  // namespace gs
