#pragma once

// Routines: C++20 coroutines owned by a behaviour. A routine body suspends with
// `co_await nextFrame()`, `co_await seconds(t)` (game time) or `co_await realSeconds(t)`
// (unscaled time, which keeps running at time scale 0). `startRoutine` runs the body at once up
// to its first suspension; the scheduler resumes it once per frame after the updates. Stopping
// the routine, or switching off or destroying its owner, destroys the coroutine frame wherever
// it waits, so the body never runs again on behalf of a behaviour that is gone.
//
//     Routine Gun::fire(float delay) {
//         co_await seconds(delay);
//         for (;;) { shoot(); co_await seconds(interval); }
//     }
//     shooting = startRoutine(*this, fire(0));

#include "platform/core/Behaviour.h"
#include "platform/core/Portable.h"
#include "platform/time/Timeline.h"

#include <cstdint>

namespace gs {

class RoutineScheduler;
struct RoutineWait;

// Names one started routine. A default handle, or one whose routine has ended, names nothing:
// stopping it does nothing, so copies (of templates, of stale fields) are harmless.
class RoutineHandle {
public:
    RoutineHandle() = default;

    bool isRunning() const;
    void stop();

    bool operator==(const RoutineHandle&) const = default;

private:
    friend class RoutineScheduler;
    RoutineHandle(uint32_t i, uint32_t s) : index(i), serial(s) {}
    uint32_t index = 0;
    uint32_t serial = 0;
};

// The return type of a routine body. It holds the coroutine frame until `startRoutine` hands
// it to the scheduler; a routine that is never started is destroyed without running.
class Routine {
public:
    struct promise_type;
    using Frame = coro::coroutine_handle<promise_type>;

    // Ties the frame to its owner: the owner switching off or going stops the routine.
    class OwnerLink final : public OwnedTask {
    public:
        void ownerStopped(StopReason reason) override;

    private:
        friend class RoutineScheduler;
        friend struct RoutineWait;
        RoutineScheduler* scheduler = nullptr;
        uint32_t index = 0;
        uint32_t serial = 0;
    };

    struct promise_type {
        Routine get_return_object() { return Routine(Frame::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        OwnerLink link;
    };

    Routine(Routine&& o) noexcept : frame(o.frame) { o.frame = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

private:
    friend class RoutineScheduler;
    explicit Routine(Frame f) : frame(f) {}
    Frame frame;
};

// What a routine waits for. Only a `Routine` body can await it.
struct RoutineWait {
    Timeline timeline = Timeline::Game;
    double duration = 0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Frame frame) const;
    void await_resume() const noexcept {}
};

// Resumes in the next frame's routine step.
inline RoutineWait nextFrame() {
    return {Timeline::Game, 0};
}
// Resumes in the first routine step, in a later frame, at which `t` seconds of game time have
// passed; never in the frame of the suspension, even for a wait of 0.
inline RoutineWait seconds(double t) {
    return {Timeline::Game, t};
}
// The same in unscaled time.
inline RoutineWait realSeconds(double t) {
    return {Timeline::Real, t};
}

// Runs `routine` at once up to its first suspension, owned by `owner`. An owner that is
// switched off (or a removed one) cannot run routines: the body does not run and the handle
// names nothing.
RoutineHandle startRoutine(Behaviour& owner, Routine routine);
// Stops the routine if `owner` owns it.
void stopRoutine(Behaviour& owner, RoutineHandle handle);
void stopAllRoutines(Behaviour& owner);

}  // namespace gs
