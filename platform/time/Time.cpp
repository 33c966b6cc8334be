/*
 * Turns each frame's real seconds into the clocks the game reads and the number of fixed physics
 * steps owed. fixedClock moves only in beginPhysicsStep, so it keeps up with game time only if one
 * begin/end pair runs per step returned.
 */
#include "platform/time/Time.h"

#include "platform/core/Trace.h"

#include <algorithm>
#include <cmath>

namespace gs {

int Clock::beginFrame(double realSeconds) {
    realSeconds = std::max(0.0, realSeconds);
    realtime += realSeconds;
    unscaledDelta = std::min(realSeconds, kMaxDeltaTime);
    unscaled += unscaledDelta;
    gameDelta = unscaledDelta * timeScale();
    gameTime += gameDelta;
    ++frames;
    accumulator += gameDelta;
    // Half a microsecond of slack keeps 0.02 s frames from losing a step to rounding.
    int steps = static_cast<int>(std::floor((accumulator + 5e-7) / kFixedDeltaTime));
    // The remainder carries over: 0.05 s at scale 1 gives 2 steps and leaves 0.01 s for the next
    // frame.
    accumulator -= steps * kFixedDeltaTime;
    if (accumulator < 0)
        accumulator = 0;
    return steps;
}

void Clock::passRealTime(double seconds) {
    realtime += std::max(0.0, seconds);
}

void Clock::beginPhysicsStep() {
    fixedClock += kFixedDeltaTime;
    inPhysicsStep = true;
}

void Clock::endPhysicsStep() {
    inPhysicsStep = false;
}

void Clock::setTimeScale(float s) {
    s = std::max(0.0f, s);
    if (s == scale)
        return;
    scale = s;
    // Under a hold the effective scale stays 0, so nothing is traced until release reports the
    // kept value.
    if (holds == 0)
        trace::record("timescale", {{"value", s}});
}

void Clock::hold() {
    if (holds++ == 0 && scale != 0)
        trace::record("timescale", {{"value", 0.0f}});
}

void Clock::release() {
    if (holds == 0)
        return;
    if (--holds == 0 && scale != 0)
        trace::record("timescale", {{"value", scale}});
}

}  // namespace gs
