#pragma once

// The state of one tween, shared by the service that drives it and the handles that name it.
// A handle keeps the record, so its completion query stays true after the service let go.

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/time/Timeline.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenService.h"

#include <functional>

namespace gs {

struct TweenRecord final : OwnedTask {
    enum class Kind { Value, Scale, Move, Height, LocalMove, LocalRotation, LookAt };
    enum class State { Playing, Completed, Killed };

    void ownerStopped(StopReason reason) override;

    bool targetGone() const { return hasTarget && !target; }
    // One update at eased progress `e`: writes the target (the exact end values `atEnd`), runs
    // the update callbacks and, `atEnd`, the completion.
    void step(float e, bool atEnd);
    void end(State s);
    void releaseCallbacks();

    Kind kind = Kind::Value;
    State state = State::Playing;
    Ease ease = TweenService::defaultEase;
    Timeline timeline = Timeline::Game;
    double start = 0;
    float duration = 0;
    // Set while the tween's own callbacks run, so a kill from inside them cannot free them.
    bool inCallback = false;

    Ref<GameObject> target;
    bool hasTarget = false;
    float fromValue = 0, toValue = 0;
    Vec3 fromVec, toVec;
    Quat fromRot, toRot;

    std::function<void(float)> valueFn;
    std::function<void()> updateFn;
    std::function<void()> completeFn;
};

}  // namespace gs
