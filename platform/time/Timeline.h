#pragma once

// Which clock a wait, a timer or a tween counts: scaled game time, or unscaled time that keeps
// running while the game is paused by a time scale of 0.

#include "platform/time/Time.h"

namespace gs {

enum class Timeline { Game, Real };

inline double timelineNow(const Clock& clock, Timeline t) {
    return t == Timeline::Real ? clock.unscaledTime() : clock.time();
}
inline double timelineNow(Timeline t) {
    return timelineNow(service<Clock>(), t);
}

// Frame times are sums of rounded deltas, so sixty frames of 1/60 s can fall a hair short of
// one second; without this slack a one-second wait would end a frame late.
inline constexpr double kDueSlack = 5e-7;

inline bool isDue(double now, double due) {
    return now + kDueSlack >= due;
}

}  // namespace gs
