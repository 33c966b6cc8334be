#pragma once

#include "platform/data/LoadResult.h"

#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

// Keyed values over time for an object and its descendants, plus events: methods called by
// name at set times. A clip resource is resources/<path>.json:
//   {"length": 0.5, "loop": false,
//    "curves": [{"path": "Panel", "property": "localScale",
//                "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 1, 1]}]}],
//    "events": [{"time": 0.5, "method": "Dialog.onShown"}]}
// Paths are names below the animated object ("" is the object itself). Properties:
// localPosition, localScale, localEulerAngles (3 numbers), color (3 or 4 numbers; 3 keep the
// alpha), alpha (a number), active (true/false). Values between keys are linear; active
// steps. Without "length" the clip lasts until its last key or event.
class AnimationClip {
public:
    static constexpr std::string_view assetKind = "animation";

    enum class Property { LocalPosition, LocalScale, LocalEulerAngles, Color, Alpha, Active };

    struct Key {
        float time = 0;
        std::array<float, 4> value{};
    };
    struct Curve {
        std::string path;
        Property property = Property::LocalPosition;
        int components = 3;     // how many numbers each key holds
        std::vector<Key> keys;  // by time
        // The value at `t`, held at the ends; steps for active.
        std::array<float, 4> sample(float t) const;
    };
    struct Event {
        float time = 0;
        std::string method;  // "TypeName.method", called on the animated object
    };

    float length = 0;
    bool loop = false;
    std::vector<Curve> curves;
    std::vector<Event> events;  // by time

    static std::shared_ptr<AnimationClip> load(const std::string& path);
    static LoadResult<AnimationClip> fromJson(const nlohmann::json& json);
};

}  // namespace gs
