/*
 * Runs one-shot timers out of reusable slots, beside a list of handles that fixes the firing
 * order. `start` fills a slot, ties it to the owner and appends the handle; `advance` walks the
 * list and fires what is due. Firing, cancelling and the owner's end all go through `release`,
 * after which the handle finds no record. Such dead handles stay listed until `advance` sweeps
 * them out.
 */
#include "platform/time/TimerService.h"

#include <algorithm>

namespace gs {

void TimerService::Record::ownerStopped(StopReason) {
    service->release(*this);
}

TimerService::TimerService(const Clock& c) : clock(c) {}

TimerService::~TimerService() {
    slots.forEachLive([this](uint32_t, Record& r) { release(r); });
}

TimerHandle TimerService::start(Behaviour& owner, double seconds, std::function<void()> onDone,
                                Timeline timeline) {
    // A removed behaviour has already let go of its work and is deleted at the end of the
    // frame; a timer taken now would fire for nobody.
    if (owner.isRemoved() || !onDone)
        return {};
    const auto id = slots.acquire();
    Record& r = slots.at(id.index);
    r.service = this;
    r.index = id.index;
    r.timeline = timeline;
    // A negative delay counts as zero: at time 2.0, both -1 and 0 give a due time of 2.0.
    r.due = timelineNow(clock, timeline) + std::max(0.0, seconds);
    r.onDone = std::move(onDone);
    owner.adopt(r, TaskLifetime::UntilDestroyed);
    TimerHandle handle(id.index, id.serial);
    order.push_back(handle);
    return handle;
}

TimerService::Record* TimerService::find(TimerHandle h) const {
    return slots.find(h.index, h.serial);
}

bool TimerService::isPending(TimerHandle h) const {
    return find(h) != nullptr;
}

void TimerService::cancel(TimerHandle h) {
    if (Record* r = find(h))
        release(*r);
}

std::function<void()> TimerService::release(Record& r) {
    r.unlink();
    std::function<void()> fn = std::move(r.onDone);
    r.onDone = nullptr;
    slots.release(r.index);
    return fn;
}

void TimerService::advance() {
    if (advancing)
        return;
    advancing = true;
    const double gameNow = clock.time();
    const double realNow = clock.unscaledTime();
    // Callbacks may append to `order`, so the walk goes by index and stops at the count taken
    // here.
    const size_t count = order.size();
    for (size_t i = 0; i < count; ++i) {
        Record* r = find(order[i]);
        if (!r || !isDue(r->timeline == Timeline::Real ? realNow : gameNow, r->due))
            continue;
        // Released before the call, so inside its own callback the timer is no longer pending and
        // cancelling it does nothing.
        std::function<void()> fn = release(*r);
        fn();
    }
    std::erase_if(order, [this](TimerHandle h) { return find(h) == nullptr; });
    advancing = false;
}

}  // namespace gs
