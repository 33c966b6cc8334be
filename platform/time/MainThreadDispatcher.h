#pragma once

// Runs work handed over from other threads (an ad network's callbacks, say) on the main thread.
// Any thread may post; the actions run in posting order at the next frame update of the live
// dispatcher. Scene data places one that is kept across scene loads.

#include "platform/core/Behaviour.h"

#include <functional>
#include <vector>

namespace gs {

class MainThreadDispatcher : public Behaviour {
    GS_COMPONENT(MainThreadDispatcher)
public:
    MainThreadDispatcher() = default;
    MainThreadDispatcher(const MainThreadDispatcher& o) : Behaviour(o) {}

    // Thread-safe. Actions posted while the queue is being run wait for the next update.
    static void post(std::function<void()> action);

    void onUpdate() override;

private:
    // Reused from update to update, so a quiet frame allocates nothing.
    std::vector<std::function<void()>> batch;
};

}  // namespace gs
