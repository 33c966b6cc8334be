#include "platform/time/RoutineScheduler.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace gs {

namespace {

RoutineScheduler* running = nullptr;

// Serials are unique across schedulers, so a handle kept from an earlier engine never names a
// routine of the current one.
uint32_t nextSerial = 0;

uint32_t newSerial() {
    if (++nextSerial == 0)
        ++nextSerial;
    return nextSerial;
}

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

RoutineScheduler::RoutineScheduler() : previous(running) {
    running = this;
}

RoutineScheduler::~RoutineScheduler() {
    if (running == this)
        running = previous;
    for (uint32_t i = 1; i < slots.size(); ++i)
        if (slots[i].serial != 0)
            release(i);
}

RoutineScheduler& RoutineScheduler::current() {
    if (running)
        return *running;
    static bool warned = false;
    if (!warned) {
        warned = true;
        log::warn("routines started outside a running engine never resume");
    }
    static RoutineScheduler idle{IdleTag{}};
    return idle;
}

RoutineHandle RoutineScheduler::start(Behaviour& owner, Routine routine) {
    if (!routine.frame)
        return {};
    if (!canRunRoutines(owner)) {
        log::error("routine not started: '{}' of '{}' is not active", owner.typeName(),
                   owner.hasOwner() ? owner.gameObject().name() : std::string());
        return {};
    }
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    Slot& s = slots[index];
    s = Slot{};
    s.frame = routine.frame;
    routine.frame = nullptr;
    s.owner = owner.handle();
    s.serial = newSerial();
    Routine::OwnerLink& link = s.frame.promise().link;
    link.scheduler = this;
    link.index = index;
    link.serial = s.serial;
    owner.adopt(link, TaskLifetime::UntilDeactivated);
    RoutineHandle handle(index, s.serial);
    order.push_back(handle);
    resume(index);
    return handle;
}

RoutineScheduler::Slot* RoutineScheduler::find(RoutineHandle h) {
    if (h.serial == 0 || h.index >= slots.size())
        return nullptr;
    Slot& s = slots[h.index];
    return s.serial == h.serial ? &s : nullptr;
}

const RoutineScheduler::Slot* RoutineScheduler::find(RoutineHandle h) const {
    return const_cast<RoutineScheduler*>(this)->find(h);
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
    for (uint32_t i = 1; i < slots.size(); ++i)
        if (slots[i].serial != 0 && slots[i].owner == h)
            requestStop(i);
}

void RoutineScheduler::suspend(Routine::Frame frame, Timeline timeline, double duration) {
    Slot& s = slots[frame.promise().link.index];
    s.timeline = timeline;
    s.due = timelineNow(timeline) + std::max(0.0, duration);
    s.suspendedInFrame = Clock::current().frameCount();
}

void RoutineScheduler::resume(uint32_t index) {
    Routine::Frame frame = slots[index].frame;
    slots[index].running = true;
    frame.resume();
    // The body may have started routines, which can move the slots.
    Slot& s = slots[index];
    s.running = false;
    if (frame.done() || s.stopRequested)
        release(index);
}

void RoutineScheduler::requestStop(uint32_t index) {
    Slot& s = slots[index];
    if (s.running)
        s.stopRequested = true;
    else
        release(index);
}

void RoutineScheduler::release(uint32_t index) {
    Routine::Frame frame = slots[index].frame;
    frame.promise().link.unlink();
    slots[index] = Slot{};
    freeSlots.push_back(index);
    // Last, with the slot already free: the frame's locals may stop other routines as they go.
    frame.destroy();
}

void RoutineScheduler::resumeDue() {
    if (resuming)
        return;
    resuming = true;
    const int64_t frameNow = Clock::current().frameCount();
    const double gameNow = Time::time();
    const double realNow = Time::unscaledTime();
    // Routines started by the ones resumed here suspend in this frame, so walking only the
    // routines known at the start loses nothing.
    const size_t count = order.size();
    for (size_t i = 0; i < count; ++i) {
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
