#pragma once

// Keeps the routines of the running game and resumes the due ones once per frame. The engine
// builds one and calls `resumeDue` after the frame's updates (frame step 5).

#include "platform/core/Object.h"
#include "platform/core/SlotTable.h"
#include "platform/time/Routine.h"

#include <cstdint>
#include <vector>

namespace gs {

class RoutineScheduler {
public:
    // Waits count on `clock`, the engine's, which outlives the scheduler.
    explicit RoutineScheduler(const Clock& clock);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Resumes every routine whose wait is over and which did not suspend in this frame.
    void resumeDue();

    RoutineHandle start(Behaviour& owner, Routine routine);
    void stop(RoutineHandle handle);
    void stop(Behaviour& owner, RoutineHandle handle);
    void stopAll(Behaviour& owner);
    bool isRunning(RoutineHandle handle) const;

private:
    friend struct RoutineWait;
    friend class Routine::OwnerLink;

    struct Slot {
        Routine::Frame frame;
        Handle owner;
        Timeline timeline = Timeline::Game;
        double due = 0;
        int64_t suspendedInFrame = 0;
        // Inside its body right now: a stop only marks it, and the frame goes once the body
        // reaches its next suspension.
        bool running = false;
        bool stopRequested = false;
    };

    Slot* find(RoutineHandle handle);
    const Slot* find(RoutineHandle handle) const;
    void suspend(Routine::Frame frame, Timeline timeline, double duration);
    void resume(uint32_t index);
    void requestStop(uint32_t index);
    void release(uint32_t index);

    const Clock& clock;
    SlotTable<Slot> slots;
    // Started routines in start order, so routines due in the same frame resume in that order.
    std::vector<RoutineHandle> order;
    bool resuming = false;
};

}  // namespace gs
