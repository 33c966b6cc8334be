#include "platform/time/Routine.h"

#include "platform/core/Log.h"
#include "platform/time/RoutineScheduler.h"

#include <exception>

namespace gs {

bool RoutineHandle::isRunning() const {
    return RoutineScheduler::current().isRunning(*this);
}

void RoutineHandle::stop() {
    RoutineScheduler::current().stop(*this);
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (frame)
            frame.destroy();
        frame = o.frame;
        o.frame = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (frame)
        frame.destroy();
}

void Routine::promise_type::unhandled_exception() {
    // The exception stops at the routine: it ends, and the frame loop goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        log::error("a routine ended with an exception: {}", e.what());
    } catch (...) {
        log::error("a routine ended with an exception");
    }
}

RoutineHandle startRoutine(Behaviour& owner, Routine routine) {
    return RoutineScheduler::current().start(owner, std::move(routine));
}

void stopRoutine(Behaviour& owner, RoutineHandle handle) {
    RoutineScheduler::current().stop(owner, handle);
}

void stopAllRoutines(Behaviour& owner) {
    RoutineScheduler::current().stopAll(owner);
}

}  // namespace gs
