#pragma once

// Tweens: a value or a transform property driven from its start to a target over a duration,
// on the project's default ease and in game time unless asked otherwise. A tween ends without
// effect, and without its completion, once its target object or its owner behaviour is gone,
// or when killed.
//
//     tweenValue(*this, 0.f, 1.f, 0.5f, [this](float x) { moveCamera(x); })
//         .onComplete([this] { cameraDone = true; });
//     pulse = tweenScale(transform(), Vec3::one() * 0.8f, 0.1f).setRealTime();

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"

#include <functional>
#include <memory>

namespace gs {

struct TweenRecord;

// A copyable handle to one tween. A default handle names nothing: it is neither playing nor
// complete, and its setters and `kill` do nothing.
class Tween {
public:
    Tween() = default;

    // Runs once, after the last update, when the tween reaches its end.
    Tween onComplete(std::function<void()> fn);
    // Runs after every update, the last one included.
    Tween onUpdate(std::function<void()> fn);
    Tween setEase(Ease ease);
    // Counts unscaled time, so the tween runs on while the time scale is 0.
    Tween setRealTime(bool real = true);
    // The tween also ends, without effect, once `owner` is destroyed or removed.
    Tween setOwner(Behaviour& owner);

    // Stops the tween where it is. With `complete` it jumps to its end first and runs its
    // last update and its completion, as if its time were up.
    void kill(bool complete = false);

    bool isPlaying() const;
    // Reached its end (by time, or by `kill(true)`).
    bool isComplete() const;

private:
    friend class TweenService;
    explicit Tween(std::shared_ptr<TweenRecord> r) : record(std::move(r)) {}
    std::shared_ptr<TweenRecord> record;
};

// A float from `from` to `to`; `onValue` gets each update's value, exactly `to` at the end.
Tween tweenValue(Behaviour& owner, float from, float to, float duration,
                 std::function<void(float)> onValue);
// Local scale.
Tween tweenScale(Transform& target, Vec3 to, float duration);
// World position.
Tween tweenMove(Transform& target, Vec3 to, float duration);
// World height only: x and z stay free for whatever else moves the object.
Tween tweenHeight(Transform& target, float y, float duration);
Tween tweenLocalMove(Transform& target, Vec3 to, float duration);
// Local rotation to the given Euler angles, turning the short way.
Tween tweenLocalRotation(Transform& target, Vec3 eulerDegrees, float duration);
// Turns the object to face a world point, as seen from where it stands when the tween starts.
Tween tweenLookAt(Transform& target, Vec3 worldPoint, float duration, Vec3 upHint = Vec3::up());

}  // namespace gs
