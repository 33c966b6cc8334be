#include "platform/time/TimerService.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace gs {

namespace {

TimerService* running = nullptr;

// Unique across services, so a handle kept from an earlier engine never names a timer of the
// current one.
uint32_t nextSerial = 0;

uint32_t newSerial() {
    if (++nextSerial == 0)
        ++nextSerial;
    return nextSerial;
}

}  // namespace

void TimerService::Record::ownerStopped(StopReason) {
    service->release(*this);
}

TimerService::TimerService() : previous(running) {
    running = this;
}

TimerService::~TimerService() {
    if (running == this)
        running = previous;
    for (auto& r : slots)
        if (r->serial != 0)
            release(*r);
}

TimerService& TimerService::current() {
    if (running)
        return *running;
    static bool warned = false;
    if (!warned) {
        warned = true;
        log::warn("timers started outside a running engine never fire");
    }
    static TimerService idle{IdleTag{}};
    return idle;
}

TimerHandle TimerService::start(Behaviour& owner, double seconds, std::function<void()> onDone,
                                Timeline timeline) {
    // A removed behaviour has already let go of its work and is deleted at the end of the
    // frame; a timer taken now would fire for nobody.
    if (owner.isRemoved() || !onDone)
        return {};
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back(std::make_unique<Record>());
    }
    Record& r = *slots[index];
    r.service = this;
    r.index = index;
    r.serial = newSerial();
    r.timeline = timeline;
    r.due = timelineNow(timeline) + std::max(0.0, seconds);
    r.onDone = std::move(onDone);
    owner.adopt(r, TaskLifetime::UntilDestroyed);
    TimerHandle handle(index, r.serial);
    order.push_back(handle);
    return handle;
}

TimerService::Record* TimerService::find(TimerHandle h) const {
    if (h.serial == 0 || h.index >= slots.size())
        return nullptr;
    Record* r = slots[h.index].get();
    return r->serial == h.serial ? r : nullptr;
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
    r.serial = 0;
    std::function<void()> fn = std::move(r.onDone);
    r.onDone = nullptr;
    freeSlots.push_back(r.index);
    return fn;
}

void TimerService::advance() {
    if (advancing)
        return;
    advancing = true;
    const double gameNow = Time::time();
    const double realNow = Time::unscaledTime();
    const size_t count = order.size();
    for (size_t i = 0; i < count; ++i) {
        Record* r = find(order[i]);
        if (!r || !isDue(r->timeline == Timeline::Real ? realNow : gameNow, r->due))
            continue;
        std::function<void()> fn = release(*r);
        fn();
    }
    std::erase_if(order, [this](TimerHandle h) { return find(h) == nullptr; });
    advancing = false;
}

}  // namespace gs
