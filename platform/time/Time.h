#pragma once

// The game's clocks. The engine owns one and advances it once per frame; game code reads it
// through the static accessors. Scaled game time stops at time scale 0, unscaled and real time
// do not.

#include "platform/core/Context.h"

#include <cstdint>

namespace gs {

class Clock {
public:
    static constexpr double kFixedDeltaTime = 0.02;
    // One frame never counts for more than this, so a stall (a breakpoint, a slow load) does
    // not make the game leap or run a burst of physics steps.
    static constexpr double kMaxDeltaTime = 1.0 / 3.0;

    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Starts a frame that took `realSeconds` of real time since the previous one; returns
    // how many physics steps the accumulated scaled time now owes.
    int beginFrame(double realSeconds);
    // Real time that passed with no frame, the application being in the background: only
    // the real-time clock counts it.
    void passRealTime(double seconds);
    // Brackets one physics step: inside it, time reads the step's time and delta the step.
    void beginPhysicsStep();
    void endPhysicsStep();

    double time() const { return inPhysicsStep ? fixedClock : gameTime; }
    double deltaTime() const { return inPhysicsStep ? kFixedDeltaTime : gameDelta; }
    double unscaledTime() const { return unscaled; }
    double unscaledDeltaTime() const { return unscaledDelta; }
    double realtimeSinceStartup() const { return realtime; }
    // Game time of the physics steps taken so far.
    double fixedTime() const { return fixedClock; }
    // The scale game time runs at: 0 while a hold is on, else the one last set.
    float timeScale() const { return holds > 0 ? 0.0f : scale; }
    void setTimeScale(float s);
    // A layer over the whole game (a full-screen ad) stops game time for as long as it is up,
    // whatever the game sets meanwhile: a scale set under a hold (a scene load's 1, a closed
    // panel's return) is kept and runs once the last hold is released.
    void hold();
    void release();
    bool held() const { return holds > 0; }
    int64_t frameCount() const { return frames; }
    int targetFrameRate() const { return targetFps; }
    void setTargetFrameRate(int fps) { targetFps = fps; }

private:
    double gameTime = 0, gameDelta = 0;
    double unscaled = 0, unscaledDelta = 0;
    double realtime = 0;
    double fixedClock = 0, accumulator = 0;
    bool inPhysicsStep = false;
    float scale = 1;
    int holds = 0;
    int64_t frames = 0;
    int targetFps = -1;
};

// Game code's view of the running engine's clock.
struct Time {
    static double time() { return service<Clock>().time(); }
    static double deltaTime() { return service<Clock>().deltaTime(); }
    static double unscaledTime() { return service<Clock>().unscaledTime(); }
    static double unscaledDeltaTime() { return service<Clock>().unscaledDeltaTime(); }
    static double realtimeSinceStartup() { return service<Clock>().realtimeSinceStartup(); }
    static double fixedDeltaTime() { return Clock::kFixedDeltaTime; }
    static float timeScale() { return service<Clock>().timeScale(); }
    static void setTimeScale(float s) { service<Clock>().setTimeScale(s); }
    static bool timeHeld() { return service<Clock>().held(); }
    static int64_t frameCount() { return service<Clock>().frameCount(); }
    static int targetFrameRate() { return service<Clock>().targetFrameRate(); }
    static void setTargetFrameRate(int fps) { service<Clock>().setTargetFrameRate(fps); }
};

}  // namespace gs
