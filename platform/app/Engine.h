#pragma once

// The engine host's frame loop. One Engine runs at a time; it owns the world, the clocks and
// the per-frame services, and runs one frame in the fixed order the game relies on:
//   1 input  2 physics steps (onPhysicsStep, step, contacts)  3 pending onStart
//   4 onUpdate  5 routines  6 tweens and timers  7 onLateUpdate  8 render  9 end of frame

#include "platform/core/World.h"
#include "platform/time/Time.h"

#include <functional>
#include <memory>
#include <vector>

namespace gs {

// A facility that takes part in the frame (physics, audio, HTTP, UI input, rendering).
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void input() {}
    virtual void physicsStep(double) {}
    virtual void afterUpdate() {}
    virtual void render() {}
    virtual void endOfFrame() {}
};

class Engine {
public:
    struct Config {
        uint64_t seed = 0;
    };

    Engine();
    explicit Engine(Config config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();

    // Runs one frame that took `realSeconds` of real time.
    void frame(double realSeconds);
    // Runs frames of `frameSeconds` until `gameSeconds` of game time have passed.
    void runFor(double gameSeconds, double frameSeconds = 1.0 / 60);

    World& world() { return *objects; }
    Clock& clock() { return *clocks; }

    void addSystem(FrameSystem& s);
    void removeSystem(FrameSystem& s);

    // Application lifecycle from the platform (window minimised, focus lost, input script).
    void setPaused(bool paused);
    void setFocused(bool focused);
    bool paused() const { return isPaused; }

    // Physics steps run in the last frame; tests and benchmarks read it.
    int lastPhysicsSteps() const { return stepsLastFrame; }

private:
    struct Services;

    std::unique_ptr<Clock> clocks;
    std::unique_ptr<Services> services;
    std::unique_ptr<World> objects;
    std::vector<FrameSystem*> systems;
    Engine* previous = nullptr;
    bool isPaused = false;
    bool isFocused = true;
    int stepsLastFrame = 0;
};

}  // namespace gs
