/*
 * Keeps the running tweens in start order and moves them with the clock. `start` stamps the time
 * and shares the record between the list and the returned handle. `advance` turns elapsed time
 * into eased progress, steps each record, then drops those that have ended.
 */
#include "platform/tween/TweenService.h"

#include "platform/tween/TweenRecord.h"

#include <algorithm>

namespace gs {

TweenService::TweenService(const Clock& c) : clock(c) {}

TweenService::~TweenService() {
    // Handles may outlive the service; their tweens simply stop.
    for (auto& r : playing) {
        r->end(TweenRecord::State::Killed);
        // Called as well as `end`, which leaves an already completed tween and its callbacks
        // untouched.
        r->releaseCallbacks();
    }
}

Tween TweenService::start(std::shared_ptr<TweenRecord> record) {
    record->start = timelineNow(clock, record->timeline);
    playing.push_back(record);
    return Tween(std::move(record));
}

void TweenService::advance() {
    if (advancing)
        return;
    advancing = true;
    const double gameNow = clock.time();
    const double realNow = clock.unscaledTime();
    const size_t count = playing.size();
    for (size_t i = 0; i < count; ++i) {
        // The record stays alive through its callbacks: the list keeps it until below.
        TweenRecord* r = playing[i].get();
        if (r->state != TweenRecord::State::Playing)
            continue;
        const double now = r->timeline == Timeline::Real ? realNow : gameNow;
        const bool atEnd = isDue(now, r->start + r->duration);
        float e = 1;
        if (!atEnd) {
            // A 2 s tween started at 10.0 has t = 0.25 when its clock reads 10.5, which the
            // default ease turns into 0.4375.
            float t = r->duration > 0 ? static_cast<float>((now - r->start) / r->duration) : 1.0f;
            e = evaluateEase(r->ease, t);
        }
        r->step(e, atEnd);
    }
    // Erasing a record from the list is not enough to free its callbacks: a handle may keep it
    // alive, and their captured state with it.
    for (auto& r : playing)
        if (r->state != TweenRecord::State::Playing)
            r->releaseCallbacks();
    std::erase_if(playing, [](const std::shared_ptr<TweenRecord>& r) {
        return r->state != TweenRecord::State::Playing;
    });
    advancing = false;
}

}  // namespace gs
