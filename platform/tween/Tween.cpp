/*
 * Builds tweens and lets callers steer them through handles. Each tween function fills a record
 * with its kind, its start and its end value, the start of a transform tween being read from the
 * target at the call. It then hands the record to the service, which stamps the start time. The
 * handle shares that record, so chained setters change the running tween in place. Setters and
 * `kill` act only while the record is playing.
 */
#include "platform/tween/Tween.h"

#include "platform/core/Context.h"
#include "platform/tween/TweenRecord.h"
#include "platform/tween/TweenService.h"

#include <algorithm>

namespace gs {

namespace {

bool playing(const std::shared_ptr<TweenRecord>& r) {
    return r && r->state == TweenRecord::State::Playing;
}

std::shared_ptr<TweenRecord> makeRecord(TweenRecord::Kind kind, float duration) {
    auto r = std::make_shared<TweenRecord>();
    r->kind = kind;
    // A negative duration becomes 0, which makes the tween due at its first step.
    r->duration = std::max(0.0f, duration);
    return r;
}

std::shared_ptr<TweenRecord> makeTransformRecord(TweenRecord::Kind kind, Transform& target,
                                                 float duration) {
    auto r = makeRecord(kind, duration);
    r->target = &target.gameObject();
    // Tells a target that is gone from a tween that never had one, since the reference is empty in
    // both cases.
    r->hasTarget = true;
    return r;
}

}  // namespace

Tween Tween::onComplete(std::function<void()> fn) {
    if (playing(record))
        record->completeFn = std::move(fn);
    return *this;
}

Tween Tween::onUpdate(std::function<void()> fn) {
    if (playing(record))
        record->updateFn = std::move(fn);
    return *this;
}

Tween Tween::setEase(Ease ease) {
    if (playing(record))
        record->ease = ease;
    return *this;
}

Tween Tween::setRealTime(bool real) {
    Timeline wanted = real ? Timeline::Real : Timeline::Game;
    if (playing(record) && record->timeline != wanted) {
        // Whatever time already ran stays run: only the clock that counts the rest changes.
        double elapsed = timelineNow(record->timeline) - record->start;
        record->timeline = wanted;
        // With 0.2 s already run and the wanted clock at 9.0, the start becomes 8.8, so progress
        // does not jump.
        record->start = timelineNow(wanted) - elapsed;
    }
    return *this;
}

Tween Tween::setOwner(Behaviour& owner) {
    if (!playing(record))
        return *this;
    // An owner that is already removed kills the tween at once, with no completion, instead of
    // adopting it.
    if (owner.isRemoved())
        record->end(TweenRecord::State::Killed);
    else
        owner.adopt(*record, TaskLifetime::UntilDestroyed);
    return *this;
}

void Tween::kill(bool complete) {
    if (!playing(record))
        return;
    // Completing takes one last step, which writes the exact end value and runs the update
    // callback before the completion. If the target is gone, that step kills the tween instead.
    if (complete)
        record->step(1, true);
    else
        record->end(TweenRecord::State::Killed);
}

bool Tween::isPlaying() const {
    return playing(record);
}

bool Tween::isComplete() const {
    return record && record->state == TweenRecord::State::Completed;
}

Tween tweenValue(Behaviour& owner, float from, float to, float duration,
                 std::function<void(float)> onValue) {
    auto r = makeRecord(TweenRecord::Kind::Value, duration);
    r->fromValue = from;
    r->toValue = to;
    r->valueFn = std::move(onValue);
    // Started first and bound afterwards: for a removed owner `setOwner` kills the listed record
    // before `onValue` has run, and a later `advance` drops it.
    return service<TweenService>().start(std::move(r)).setOwner(owner);
}

Tween tweenScale(Transform& target, Vec3 to, float duration) {
    auto r = makeTransformRecord(TweenRecord::Kind::Scale, target, duration);
    r->fromVec = target.localScale();
    r->toVec = to;
    return service<TweenService>().start(std::move(r));
}

Tween tweenMove(Transform& target, Vec3 to, float duration) {
    auto r = makeTransformRecord(TweenRecord::Kind::Move, target, duration);
    r->fromVec = target.position();
    r->toVec = to;
    return service<TweenService>().start(std::move(r));
}

Tween tweenHeight(Transform& target, float y, float duration) {
    auto r = makeTransformRecord(TweenRecord::Kind::Height, target, duration);
    // Only the height is captured; `step` reads x and z afresh each time and writes them back
    // unchanged.
    r->fromValue = target.position().y;
    r->toValue = y;
    return service<TweenService>().start(std::move(r));
}

Tween tweenLocalMove(Transform& target, Vec3 to, float duration) {
    auto r = makeTransformRecord(TweenRecord::Kind::LocalMove, target, duration);
    r->fromVec = target.localPosition();
    r->toVec = to;
    return service<TweenService>().start(std::move(r));
}

Tween tweenLocalRotation(Transform& target, Vec3 eulerDegrees, float duration) {
    auto r = makeTransformRecord(TweenRecord::Kind::LocalRotation, target, duration);
    r->fromRot = target.localRotation();
    r->toRot = Quat::euler(eulerDegrees);
    return service<TweenService>().start(std::move(r));
}

Tween tweenLookAt(Transform& target, Vec3 worldPoint, float duration, Vec3 upHint) {
    auto r = makeTransformRecord(TweenRecord::Kind::LookAt, target, duration);
    r->fromRot = target.rotation();
    Vec3 dir = worldPoint - target.position();
    // Standing on the point leaves no direction to face: the tween holds the rotation.
    r->toRot = dir.sqrLength() < 1e-12f ? r->fromRot : Quat::lookRotation(dir, upHint);
    return service<TweenService>().start(std::move(r));
}

}  // namespace gs
