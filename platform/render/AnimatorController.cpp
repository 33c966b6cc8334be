/*
 * Builds a state machine from JSON, resolving state and trigger names into the indices Animator
 * works with. The order of parsing matters: states come first because the default state and the
 * transitions are looked up among them, and declared triggers come before transitions, which may
 * add more. The first problem found ends the load with a LoadFailure that describes it.
 */
#include "platform/render/AnimatorController.h"

#include "platform/data/Assets.h"
#include "platform/data/JsonAsset.h"

#include <algorithm>

namespace gs {

// Returns -1 for no match. fromJson also calls it while the list is still filling, which is how it
// finds duplicate names.
int AnimatorController::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// The index is also the trigger's slot in Animator's list of set triggers, so the order must not
// change once an animator uses the controller.
int AnimatorController::triggerIndex(std::string_view name) const {
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i] == name)
            return static_cast<int>(i);
    return -1;
}

// Animator indexes states and triggers without checking, relying on what is enforced here: at
// least one state, and transitions whose indices exist or are the -1 that stands for any state or
// no trigger.
LoadResult<AnimatorController> AnimatorController::fromJson(const nlohmann::json& json) {
    if (!json.is_object())
        return LoadFailure{"expected an object"};
    for (const auto& [key, value] : json.items())
        if (key != "updateMode" && key != "defaultState" && key != "triggers" && key != "states" &&
            key != "transitions")
            return LoadFailure{"unknown key '" + key + "'"};
    AnimatorController c;
    if (json.contains("updateMode")) {
        const auto& m = json["updateMode"];
        // Comparing the JSON value directly needs no type test: a number or an object equals
        // neither string and ends in the error.
        if (m == "unscaled")
            c.unscaledTime = true;
        else if (m != "scaled")
            return LoadFailure{"'updateMode': expected \"scaled\" or \"unscaled\""};
    }
    // The default state is index 0 unless named, so an empty list would leave it pointing at
    // nothing.
    if (!json.contains("states") || !json["states"].is_array() || json["states"].empty())
        return LoadFailure{"'states': expected a list of at least one state"};
    for (const auto& sj : json["states"]) {
        if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string() ||
            sj["name"].get<std::string>().empty())
            return LoadFailure{"a state has no name"};
        State s;
        s.name = sj["name"].get<std::string>();
        // Runs before the state is added, so it compares only with earlier ones. Names have to be
        // unique because transitions refer to states by name.
        if (c.stateIndex(s.name) >= 0)
            return LoadFailure{"two states named '" + s.name + "'"};
        const std::string where = "state '" + s.name + "'";
        if (sj.contains("speed")) {
            if (!sj["speed"].is_number())
                return LoadFailure{where + ": 'speed' is not a number"};
            s.speed = sj["speed"].get<float>();
        }
        if (sj.contains("clip")) {
            const auto& cj = sj["clip"];
            if (cj.is_string()) {
                // A clip that can't be loaded fails the whole controller, with the state's name
                // put before the clip's error.
                auto loaded = Assets::tryLoad(AnimationClip::assetKind, cj.get<std::string>());
                if (!loaded)
                    return LoadFailure{where + ": " + loaded.error()};
                // This cast isn't checked at run time; it relies on the asset kind passed above
                // being AnimationClip's own.
                s.clip = std::static_pointer_cast<AnimationClip>(loaded.value());
            } else {
                // Anything but a string lands here, and AnimationClip::fromJson refuses what isn't
                // an object. The resulting clip belongs to this state alone.
                auto inline_ = AnimationClip::fromJson(cj);
                if (!inline_)
                    return LoadFailure{where + ": clip: " + inline_.error()};
                s.clip = std::make_shared<AnimationClip>(std::move(inline_.value()));
            }
        }
        c.states.push_back(std::move(s));
    }
    if (json.contains("defaultState")) {
        const auto& d = json["defaultState"];
        // A value that isn't a string and a name that matches no state both become -1 and share
        // one error.
        c.defaultState = d.is_string() ? c.stateIndex(d.get<std::string>()) : -1;
        if (c.defaultState < 0)
            return LoadFailure{"'defaultState' names no state"};
    }
    if (json.contains("triggers")) {
        if (!json["triggers"].is_array())
            return LoadFailure{"'triggers': expected a list"};
        for (const auto& t : json["triggers"]) {
            if (!t.is_string())
                return LoadFailure{"'triggers': expected names"};
            // Repeated names are dropped, so each trigger has a single index.
            if (c.triggerIndex(t.get<std::string>()) < 0)
                c.triggers.push_back(t.get<std::string>());
        }
    }
    if (json.contains("transitions")) {
        if (!json["transitions"].is_array())
            return LoadFailure{"'transitions': expected a list"};
        // Kept apart so that any-state transitions can go first, which gives them priority in
        // Animator::followTransition. The file order Idle to Show, any to Hide, Show to Idle
        // becomes any to Hide, Idle to Show, Show to Idle.
        std::vector<Transition> fromAny, fromState;
        for (const auto& tj : json["transitions"]) {
            if (!tj.is_object() || !tj.contains("to") || !tj["to"].is_string())
                return LoadFailure{"a transition has no target state ('to')"};
            Transition t;
            const std::string to = tj["to"].get<std::string>();
            t.to = c.stateIndex(to);
            if (t.to < 0)
                return LoadFailure{"a transition goes to '" + to + "', which is no state"};
            if (tj.contains("from")) {
                const auto& f = tj["from"];
                t.from = f.is_string() ? c.stateIndex(f.get<std::string>()) : -1;
                // A given but unknown source must fail here, because -1 would otherwise turn it
                // into a transition from any state.
                if (t.from < 0)
                    return LoadFailure{"a transition to '" + to + "' comes from no state"};
            }
            if (tj.contains("trigger")) {
                if (!tj["trigger"].is_string())
                    return LoadFailure{"a transition to '" + to +
                                       "' has a trigger that is no name"};
                const std::string name = tj["trigger"].get<std::string>();
                // A trigger first named by a transition is added on the spot, so the lookup below
                // finds an index.
                if (c.triggerIndex(name) < 0)
                    c.triggers.push_back(name);
                t.trigger = c.triggerIndex(name);
            }
            if (tj.contains("onClipEnd")) {
                if (!tj["onClipEnd"].is_boolean())
                    return LoadFailure{"a transition to '" + to +
                                       "': 'onClipEnd' is not true/false"};
                t.onClipEnd = tj["onClipEnd"].get<bool>();
            }
            // With neither condition, followTransition would take the transition at every check,
            // using up the hops of each step.
            if (t.trigger < 0 && !t.onClipEnd)
                return LoadFailure{"a transition to '" + to +
                                   "' has neither a trigger nor onClipEnd"};
            (t.from < 0 ? fromAny : fromState).push_back(t);
        }
        c.transitions = std::move(fromAny);
        c.transitions.insert(c.transitions.end(), fromState.begin(), fromState.end());
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::load(const std::string& path) {
    return loadJsonAsset<AnimatorController>(path, "animator", &AnimatorController::fromJson);
}

}  // namespace gs
