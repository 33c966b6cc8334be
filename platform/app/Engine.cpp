/*
 * Drives the game one frame at a time and keeps track of which engine is current. The clock turns
 * elapsed real time into a number of fixed physics steps; the world's callbacks, the engine's own
 * services and the registered systems then run around them, systems in the order they were added.
 * Engines can nest: a new one becomes current and hands back to the one before it when destroyed.
 */
#include "platform/app/Engine.h"

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/time/RoutineScheduler.h"
#include "platform/time/TimerService.h"
#include "platform/tween/TweenService.h"

#include <algorithm>
#include <cmath>

namespace gs {

namespace {
Engine* running = nullptr;
}

// The per-frame services; they are built before the world and outlive it, so objects torn
// down with the world can still cancel the work they own.
struct Engine::Services {
    PhysicsWorld physics;
    RoutineScheduler routines;
    TimerService timers;
    TweenService tweens;
};

Engine::Engine() : Engine(Config{}) {}

Engine::Engine(Config config)
    : clocks(std::make_unique<Clock>()),
      services(std::make_unique<Services>()),
      objects(std::make_unique<World>()),
      previous(running) {
    // Random and Input are reached through static calls, so each new engine starts them afresh;
    // its destructor does not bring the earlier state back.
    Random::seed(config.seed);
    Input::reset();
    running = this;
}

Engine::~Engine() {
    // Torn down by hand while `running` still points here, so code that runs during teardown still
    // gets this engine from current().
    objects.reset();
    services.reset();
    clocks.reset();
    if (running == this)
        running = previous;
}

Engine* Engine::current() {
    return running;
}

void Engine::addSystem(FrameSystem& s) {
    if (std::find(systems.begin(), systems.end(), &s) == systems.end())
        systems.push_back(&s);
}

void Engine::removeSystem(FrameSystem& s) {
    std::erase(systems, &s);
}

void Engine::setPaused(bool p) {
    if (p == isPaused)
        return;
    // The flag changes first, so a handler that asks paused() already sees the new state.
    isPaused = p;
    objects->broadcastApplicationPause(p);
}

void Engine::setFocused(bool f) {
    if (f == isFocused)
        return;
    isFocused = f;
    objects->broadcastApplicationFocus(f);
}

void Engine::frame(double realSeconds) {
    int steps = clocks->beginFrame(realSeconds);
    stepsLastFrame = steps;
    World& w = *objects;
    w.setTime(clocks->time());

    Input::beginFrame();
    for (FrameSystem* s : systems)
        s->input();

    if (steps > 0) {
        // Behaviours created since the last frame start before their first physics step.
        w.runPendingStarts();
        for (int i = 0; i < steps; ++i) {
            clocks->beginPhysicsStep();
            w.runPhysicsStep();
            services->physics.step(static_cast<float>(Clock::kFixedDeltaTime));
            for (FrameSystem* s : systems)
                s->physicsStep(Clock::kFixedDeltaTime);
            clocks->endPhysicsStep();
        }
    }

    // Catches behaviours created during the physics steps, and is the frame's only start pass when
    // it had no steps.
    w.runPendingStarts();
    w.runUpdate();
    services->routines.resumeDue();
    services->tweens.advance();
    services->timers.advance();
    w.runLateUpdate();
    for (FrameSystem* s : systems)
        s->afterUpdate();
    for (FrameSystem* s : systems)
        s->render();

    w.endOfFrame();
    for (FrameSystem* s : systems)
        s->endOfFrame();
}

void Engine::runFor(double gameSeconds, double frameSeconds) {
    double end = clocks->time() + gameSeconds - 1e-9;
    // At time scale 0 game time stands still; a bound keeps a caller from waiting forever.
    const double frameLimit = std::ceil(gameSeconds / frameSeconds) * 100 + 100;
    // With gameSeconds 2 and frameSeconds 0.5 the limit is 4 * 100 + 100 = 500 frames.
    for (double n = 0; clocks->time() < end; ++n) {
        if (n >= frameLimit) {
            log::warn("runFor stopped: game time stood still");
            return;
        }
        frame(frameSeconds);
    }
}

}  // namespace gs
