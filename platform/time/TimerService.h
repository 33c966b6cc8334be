#pragma once

// Keeps the timers of the running game. The engine builds one and calls `advance` once per
// frame, after the routines (frame step 6).

#include "platform/core/SlotTable.h"
#include "platform/time/Timer.h"

#include <vector>

namespace gs {

class TimerService {
public:
    // Timers count on `clock`, the engine's, which outlives the service.
    explicit TimerService(const Clock& clock);
    ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    // Fires every due timer, in the order the timers were started. Timers started by those
    // callbacks wait for the next step.
    void advance();

    TimerHandle start(Behaviour& owner, double seconds, std::function<void()> onDone,
                      Timeline timeline);
    void cancel(TimerHandle handle);
    bool isPending(TimerHandle handle) const;

private:
    struct Record final : OwnedTask {
        void ownerStopped(StopReason reason) override;

        TimerService* service = nullptr;
        uint32_t index = 0;
        Timeline timeline = Timeline::Game;
        double due = 0;
        std::function<void()> onDone;
    };

    Record* find(TimerHandle handle) const;
    // Frees the record and hands back its callback, so captured state goes after the slot is
    // free and the callback can still run.
    std::function<void()> release(Record& r);

    const Clock& clock;
    SlotTable<Record> slots;
    std::vector<TimerHandle> order;
    bool advancing = false;
};

}  // namespace gs
