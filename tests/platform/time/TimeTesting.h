#pragma once

// Shared by the time and tween tests: a behaviour whose frame steps a test fills in, and a
// run of frames of one length.

#include "platform/core/Behaviour.h"
#include "platform/engine/Engine.h"

#include <functional>

namespace gs::testing {

class Probe : public Behaviour {
    GS_COMPONENT(Probe)
public:
    Probe() = default;
    Probe(const Probe& o) : Behaviour(o) {}

    std::function<void()> update;
    std::function<void()> lateUpdate;

    void onUpdate() override {
        if (update)
            update();
    }
    void onLateUpdate() override {
        if (lateUpdate)
            lateUpdate();
    }
};

inline void runFrames(Engine& engine, int n, double realSeconds) {
    for (int i = 0; i < n; ++i)
        engine.frame(realSeconds);
}

}  // namespace gs::testing
