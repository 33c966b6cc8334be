#include "platform/time/Routine.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/time/RoutineScheduler.h"

#include <exception>

namespace gs {

// Handles and owners can outlive the run; with the engine gone no routine runs any more.
bool RoutineHandle::isRunning() const {
    RoutineScheduler* routines = findService<RoutineScheduler>();
    return routines && routines->isRunning(*this);
}

void RoutineHandle::stop() {
    if (RoutineScheduler* routines = findService<RoutineScheduler>())
        routines->stop(*this);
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
    return service<RoutineScheduler>().start(owner, std::move(routine));
}

void stopRoutine(Behaviour& owner, RoutineHandle handle) {
    if (RoutineScheduler* routines = findService<RoutineScheduler>())
        routines->stop(owner, handle);
}

void stopAllRoutines(Behaviour& owner) {
    if (RoutineScheduler* routines = findService<RoutineScheduler>())
        routines->stopAll(owner);
}

}  // namespace gs
