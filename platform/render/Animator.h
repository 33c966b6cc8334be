#pragma once

#include "platform/core/Behaviour.h"
#include "platform/render/AnimatorController.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

struct AnimatorStateInfo {
    std::string_view name;
    double time = 0;            // seconds in the state, scaled by the speeds
    float length = 0;           // of the state's clip
    double normalizedTime = 0;  // time / length; 0 for a state without length
    bool isName(std::string_view n) const { return name == n; }
};

// Plays an animator controller on its object, once per frame in the update phase, on game
// time or, when the controller says "updateMode": "unscaled", on real time that keeps
// running at time scale 0. A disabled animator holds its pose and state. Triggers stay set
// until a transition uses them. Clip events call "TypeName.method" on the first component of
// that type on this object.
class Animator : public Behaviour {
    GS_COMPONENT(Animator)
public:
    Animator() = default;
    // A copy starts in the default state with no trigger set.
    Animator(const Animator& o);

    void fields(FieldVisitor& v) override;
    void onUpdate() override;

    AnimatorController* controller() const { return controllerAsset.get(); }
    void setController(Asset<AnimatorController> c);

    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;

    // The state of the first (only) layer; the default state until the first update.
    std::string_view currentStateName() const;
    AnimatorStateInfo currentStateInfo() const;
    // The length of a state's clip, 0 for no such state.
    float stateLength(std::string_view state) const;
    // Jumps to a state at its start; false (and a warning) for no such state.
    bool play(std::string_view state);

    // One step of the machine: transitions on set triggers, time, events, transitions at
    // clip ends, then the pose. The update phase calls it with the frame's time step.
    void advance(double seconds);

    float speed = 1;

private:
    void enter(int stateIndex, double time);
    bool followTransition();
    void runTime(double seconds);
    void fireEvents(double upTo);
    void applyPose();

    Asset<AnimatorController> controllerAsset;
    int state = -1;
    double stateTime = 0;
    double eventCursor = -1;  // events at or before it have fired in this pass of the clip
    std::vector<bool> triggerSet;
    std::set<std::string, std::less<>> warned;
};

}  // namespace gs
