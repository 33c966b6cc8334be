/*
 * Applies one tween's progress and takes it through its one-way change from playing to completed
 * or killed. `step` writes the value, then runs the update callback and, at the end, the
 * completion, checking the state in between because a callback may kill the tween. `end` makes the
 * change once and unlinks the record from its owner.
 */
#include "platform/tween/TweenRecord.h"

namespace gs {

void TweenRecord::ownerStopped(StopReason) {
    end(State::Killed);
}

void TweenRecord::end(State s) {
    if (state != State::Playing)
        return;
    state = s;
    unlink();
    // During a callback the functions must stay, as one of them is running; the service drops them
    // later. A completed tween keeps them too, because its completion has yet to run.
    if (s == State::Killed && !inCallback)
        releaseCallbacks();
}

void TweenRecord::releaseCallbacks() {
    // Moved out first: captured state may name this tween as it goes.
    auto v = std::move(valueFn);
    auto u = std::move(updateFn);
    auto c = std::move(completeFn);
    valueFn = nullptr;
    updateFn = nullptr;
    completeFn = nullptr;
}

void TweenRecord::step(float e, bool atEnd) {
    if (state != State::Playing)
        return;
    if (targetGone()) {
        end(State::Killed);
        return;
    }
    // Saved and restored, because a callback may call `kill(true)` and enter `step` again; the
    // outer call must still count as inside a callback when the inner one returns.
    const bool outer = inCallback;
    inCallback = true;
    if (kind == Kind::Value) {
        if (valueFn)
            valueFn(atEnd ? toValue : lerp(fromValue, toValue, e));
    } else {
        Transform& t = target->transform();
        switch (kind) {
            case Kind::Scale:
                t.setLocalScale(atEnd ? toVec : lerp(fromVec, toVec, e));
                break;
            case Kind::Move:
                t.setPosition(atEnd ? toVec : lerp(fromVec, toVec, e));
                break;
            case Kind::Height: {
                Vec3 p = t.position();
                p.y = atEnd ? toValue : lerp(fromValue, toValue, e);
                t.setPosition(p);
                break;
            }
            case Kind::LocalMove:
                t.setLocalPosition(atEnd ? toVec : lerp(fromVec, toVec, e));
                break;
            case Kind::LocalRotation:
                t.setLocalRotation(atEnd ? toRot : Quat::slerp(fromRot, toRot, e));
                break;
            case Kind::LookAt:
                t.setRotation(atEnd ? toRot : Quat::slerp(fromRot, toRot, e));
                break;
            case Kind::Value:
                break;
        }
    }
    if (state == State::Playing && updateFn)
        updateFn();
    if (state == State::Playing && atEnd) {
        // Marked completed before the completion runs, so a `kill` from inside it finds nothing
        // playing.
        end(State::Completed);
        if (completeFn)
            completeFn();
    }
    inCallback = outer;
}

}  // namespace gs
