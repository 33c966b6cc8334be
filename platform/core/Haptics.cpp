/*
 * Clamps the strength to 0 to 1, records the request in the trace, then passes it to the running
 * context's Rumble if there is one.
 */
#include "platform/core/Haptics.h"

#include "platform/core/Context.h"
#include "platform/core/Trace.h"

#include <algorithm>

namespace gs {

void Haptics::vibrate(float strength, double seconds) {
    strength = std::clamp(strength, 0.0f, 1.0f);
    trace::record("vibrate", {{"strength", strength}, {"seconds", seconds}});
    if (Context* running = Context::running())
        if (Rumble* r = running->find<Rumble>())
            r->rumble(strength, seconds);
}

}  // namespace gs
