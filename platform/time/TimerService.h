#pragma once

// Keeps the timers of the running game. The engine builds one and calls `advance` once per
// frame, after the routines (frame step 6).

#include "platform/time/Timer.h"

#include <memory>
#include <vector>

namespace gs {

class TimerService {
public:
    TimerService();
    ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    // The engine's service; outside a running engine, an idle one that never fires.
    static TimerService& current();

    // Fires every due timer, in the order the timers were started. Timers started by those
    // callbacks wait for the next step.
    void advance();

    TimerHandle start(Behaviour& owner, double seconds, std::function<void()> onDone,
                      Timeline timeline);
    void cancel(TimerHandle handle);
    bool isPending(TimerHandle handle) const;

private:
    struct IdleTag {};
    // The service seen when no engine runs; it never becomes the running one.
    explicit TimerService(IdleTag) {}

    struct Record final : OwnedTask {
        void ownerStopped(StopReason reason) override;

        TimerService* service = nullptr;
        uint32_t index = 0;
        uint32_t serial = 0;  // 0: free
        Timeline timeline = Timeline::Game;
        double due = 0;
        std::function<void()> onDone;
    };

    Record* find(TimerHandle handle) const;
    // Frees the record and hands back its callback, so captured state goes after the slot is
    // free and the callback can still run.
    std::function<void()> release(Record& r);

    // Records never move (owners link to them) and are reused, so a running game allocates
    // nothing per frame for its timers.
    std::vector<std::unique_ptr<Record>> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<TimerHandle> order;
    bool advancing = false;
    TimerService* previous = nullptr;
};

}  // namespace gs
