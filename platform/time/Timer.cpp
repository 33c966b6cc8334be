#include "platform/time/Timer.h"

#include "platform/core/Context.h"
#include "platform/time/TimerService.h"

namespace gs {

// Handles outlive runs (copied into templates, kept in fields); once the engine is gone
// there is nothing left to cancel and nothing pending.
void TimerHandle::cancel() {
    if (TimerService* timers = findService<TimerService>())
        timers->cancel(*this);
}

bool TimerHandle::isDone() const {
    TimerService* timers = findService<TimerService>();
    return !timers || !timers->isPending(*this);
}

TimerHandle startTimer(Behaviour& owner, double seconds, std::function<void()> onDone,
                       Timeline timeline) {
    return service<TimerService>().start(owner, seconds, std::move(onDone), timeline);
}

TimerHandle delayedCall(Behaviour& owner, double seconds, std::function<void()> call) {
    return service<TimerService>().start(owner, seconds, std::move(call), Timeline::Game);
}

}  // namespace gs
