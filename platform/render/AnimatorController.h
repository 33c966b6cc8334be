#pragma once

#include "platform/data/LoadResult.h"
#include "platform/render/AnimationClip.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

// A state machine of clips. A controller resource is resources/<path>.json:
//   {"updateMode": "unscaled",            // optional: "scaled" (default) or "unscaled"
//    "defaultState": "Idle",              // optional: the first state otherwise
//    "triggers": ["show", "hide"],        // optional: triggers named by transitions count too
//    "states": [{"name": "Idle"}, {"name": "Show", "clip": "UI/DialogShow", "speed": 1}],
//    "transitions": [{"from": "Idle", "to": "Show", "trigger": "show"},
//                    {"from": "Show", "to": "Idle", "onClipEnd": true},
//                    {"to": "Hide", "trigger": "hide"}]}      // no "from": from any state
// A state's clip is a clip resource path or a clip object written inline. A transition
// with both a trigger and onClipEnd waits for both.
class AnimatorController {
public:
    static constexpr std::string_view assetKind = "animator";

    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip;  // null: a state with nothing keyed
        float speed = 1;
        float length() const { return clip ? clip->length : 0; }
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        int trigger = -1;  // index into triggers, -1: none
        bool onClipEnd = false;
    };

    bool unscaledTime = false;
    int defaultState = 0;
    std::vector<State> states;
    std::vector<std::string> triggers;
    std::vector<Transition> transitions;  // any-state ones first, then in file order

    int stateIndex(std::string_view name) const;
    int triggerIndex(std::string_view name) const;

    static std::shared_ptr<AnimatorController> load(const std::string& path);
    static LoadResult<AnimatorController> fromJson(const nlohmann::json& json);
};

}  // namespace gs
