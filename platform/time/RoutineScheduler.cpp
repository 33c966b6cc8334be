/*
 * Runs coroutine frames in slots and destroys them when they finish or are stopped. start() takes
 * over the frame and runs it at once; each co_await reaches suspend(), which records when the wait
 * is over, and resumeDue() later picks the routine up through resume(). Every end goes through
 * release(), but a stop that arrives while the body is running is only marked, and resume() acts
 * on it afterwards. Handles pair a slot index with a serial, so one that has ended is told from a
 * later user of its slot.
 */
#include "platform/time/RoutineScheduler.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace gs {

namespace {

bool canRunRoutines(const Behaviour& b) {
    return b.hasOwner() && !b.isRemoved() && b.enabled() && b.gameObject().isLive() &&
           b.gameObject().activeInHierarchy();
}

}  // namespace

void Routine::OwnerLink::ownerStopped(StopReason) {
    scheduler->requestStop(index);
}

void RoutineWait::await_suspend(Routine::Frame frame) const {
    frame.promise().link.scheduler->suspend(frame, timeline, duration);
}

RoutineScheduler::RoutineScheduler(const Clock& c) : clock(c) {}

RoutineScheduler::~RoutineScheduler() {
    slots.forEachLive([this](uint32_t i, Slot&) { release(i); });
}

RoutineHandle RoutineScheduler::start(Behaviour& owner, Routine routine) {
    if (!routine.frame)
        return {};
    if (!canRunRoutines(owner)) {
        log::error("routine not started: '{}' of '{}' is not active", owner.typeName(),
                   owner.hasOwner() ? owner.gameObject().name() : std::string());
        return {};
    }
    const auto id = slots.acquire();
    const uint32_t index = id.index;
    Slot& s = slots.at(index);
    s = Slot{};
    s.frame = routine.frame;
    // The slot owns the frame from here; otherwise ~Routine would destroy it on return.
    routine.frame = nullptr;
    s.owner = owner.handle();
    Routine::OwnerLink& link = s.frame.promise().link;
    // The link is filled in before adopt() and resume(), because ownerStopped() and the body's
    // first co_await both read the scheduler and index from it.
    link.scheduler = this;
    link.index = index;
    link.serial = id.serial;
    owner.adopt(link, TaskLifetime::UntilDeactivated);
    RoutineHandle handle(index, id.serial);
    // Queued before the body runs, so routines it starts itself come later in the order.
    order.push_back(handle);
    resume(index);
    return handle;
}

RoutineScheduler::Slot* RoutineScheduler::find(RoutineHandle h) {
    return slots.find(h.index, h.serial);
}

const RoutineScheduler::Slot* RoutineScheduler::find(RoutineHandle h) const {
    return slots.find(h.index, h.serial);
}

bool RoutineScheduler::isRunning(RoutineHandle h) const {
    const Slot* s = find(h);
    return s && !s->stopRequested;
}

void RoutineScheduler::stop(RoutineHandle h) {
    if (find(h))
        requestStop(h.index);
}

void RoutineScheduler::stop(Behaviour& owner, RoutineHandle h) {
    Slot* s = find(h);
    if (s && s->owner == owner.handle())
        requestStop(h.index);
}

void RoutineScheduler::stopAll(Behaviour& owner) {
    Handle h = owner.handle();
    slots.forEachLive([&](uint32_t i, Slot& s) {
        if (s.owner == h)
            requestStop(i);
    });
}

void RoutineScheduler::suspend(Routine::Frame frame, Timeline timeline, double duration) {
    Slot& s = slots.at(frame.promise().link.index);
    s.timeline = timeline;
    // seconds(2) at game time 10 is due at 12; a negative wait counts as 0.
    s.due = timelineNow(clock, timeline) + std::max(0.0, duration);
    s.suspendedInFrame = clock.frameCount();
}

void RoutineScheduler::resume(uint32_t index) {
    Routine::Frame frame = slots.at(index).frame;
    slots.at(index).running = true;
    frame.resume();
    // Looked up afresh, as the body may have started routines and so acquired slots in the same
    // table.
    Slot& s = slots.at(index);
    s.running = false;
    if (frame.done() || s.stopRequested)
        release(index);
}

void RoutineScheduler::requestStop(uint32_t index) {
    Slot& s = slots.at(index);
    if (s.running)
        s.stopRequested = true;
    else
        release(index);
}

void RoutineScheduler::release(uint32_t index) {
    Routine::Frame frame = slots.at(index).frame;
    // The link lives in the promise, so it must leave its owner before the frame is destroyed.
    frame.promise().link.unlink();
    slots.at(index) = Slot{};
    slots.release(index);
    // Last, with the slot already free: the frame's locals may stop other routines as they go.
    frame.destroy();
}

void RoutineScheduler::resumeDue() {
    // A call from inside a resumed body returns at once, so the erase at the end cannot shift the
    // order under the outer loop.
    if (resuming)
        return;
    resuming = true;
    const int64_t frameNow = clock.frameCount();
    const double gameNow = clock.time();
    const double realNow = clock.unscaledTime();
    // Routines started by the ones resumed here suspend in this frame, so walking only the
    // routines known at the start loses nothing.
    const size_t count = order.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, since resuming can append to order and move its elements.
        RoutineHandle h = order[i];
        Slot* s = find(h);
        if (!s || s->running || s->suspendedInFrame >= frameNow)
            continue;
        if (!isDue(s->timeline == Timeline::Real ? realNow : gameNow, s->due))
            continue;
        resume(h.index);
    }
    std::erase_if(order, [this](RoutineHandle h) { return find(h) == nullptr; });
    resuming = false;
}

}  // namespace gs
