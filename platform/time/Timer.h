#pragma once

// One-shot timers and delayed calls, bound to an owner behaviour. A timer keeps counting while
// its owner is switched off and dies with it when the owner is destroyed or removed: the
// callback never runs on behalf of a behaviour that is gone.

#include "platform/core/Behaviour.h"
#include "platform/time/Timeline.h"

#include <cstdint>
#include <functional>

namespace gs {

// Names one timer. A default handle, or one whose timer has ended, is done and cancels nothing,
// so copies (of templates, of stale fields) are harmless.
class TimerHandle {
public:
    TimerHandle() = default;

    void cancel();
    // Fired, cancelled, or ended with its owner.
    bool isDone() const;

    bool operator==(const TimerHandle&) const = default;

private:
    friend class TimerService;
    TimerHandle(uint32_t i, uint32_t s) : index(i), serial(s) {}
    uint32_t index = 0;
    uint32_t serial = 0;
};

// Calls `onDone` once, in the first timer step at which `seconds` have passed on `timeline`
// since now. A removed owner gets no timer.
TimerHandle startTimer(Behaviour& owner, double seconds, std::function<void()> onDone,
                       Timeline timeline = Timeline::Game);
// A call `seconds` of game time from now.
TimerHandle delayedCall(Behaviour& owner, double seconds, std::function<void()> call);

}  // namespace gs
