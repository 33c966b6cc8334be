#include "platform/time/Timer.h"

#include "platform/time/TimerService.h"

namespace gs {

void TimerHandle::cancel() {
    TimerService::current().cancel(*this);
}

bool TimerHandle::isDone() const {
    return !TimerService::current().isPending(*this);
}

TimerHandle startTimer(Behaviour& owner, double seconds, std::function<void()> onDone,
                       Timeline timeline) {
    return TimerService::current().start(owner, seconds, std::move(onDone), timeline);
}

TimerHandle delayedCall(Behaviour& owner, double seconds, std::function<void()> call) {
    return TimerService::current().start(owner, seconds, std::move(call), Timeline::Game);
}

}  // namespace gs
