#pragma once

// The engine: the owner of one run of the game and its context. It owns the clocks, the world,
// physics, routines, timers, tweens, sound, the device services, the screen and the input, and
// offers each as a service of the run (`service<S>()`, see Context.h) for exactly its own life.
// Only one engine exists at a time. It runs one frame in the fixed order the game relies on:
//   1 input  2 physics steps (onPhysicsStep, step, contacts)  3 pending onStart
//   4 onUpdate  5 routines  6 tweens and timers  7 onLateUpdate  8 render  9 end of frame

#include "platform/audio/AudioSystem.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/time/Time.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gs {

class Engine;

// A facility that takes part in the frame (UI input, rendering, a recorder).
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void input() {}
    virtual void physicsStep(double) {}
    virtual void afterUpdate() {}
    virtual void render() {}
    virtual void endOfFrame() {}
};

// Keeps a frame system in the engine's frame while it lives; move-only. An engine that goes
// first leaves it empty, so nothing ever reaches back into a gone engine.
class FrameSystemToken {
public:
    FrameSystemToken() = default;
    FrameSystemToken(FrameSystemToken&& other) noexcept;
    FrameSystemToken& operator=(FrameSystemToken&& other) noexcept;
    ~FrameSystemToken();
    FrameSystemToken(const FrameSystemToken&) = delete;
    FrameSystemToken& operator=(const FrameSystemToken&) = delete;

    void reset();
    explicit operator bool() const { return engine != nullptr; }

private:
    friend class Engine;
    FrameSystemToken(Engine& e, FrameSystem& s) : engine(&e), system(&s) {}

    Engine* engine = nullptr;
    FrameSystem* system = nullptr;
};

class Engine final : public Context {
public:
    struct Config {
        uint64_t seed = 0;
        // The run's settings store, files, HTTP and device facts. Without one the run has no
        // device services, and game code that asks for them stops with a fatal error.
        std::unique_ptr<Device> device = nullptr;
        // The run's sound; without one the run is silent (the null backend).
        std::unique_ptr<AudioSystem> audio = nullptr;
        int screenWidth = 1280, screenHeight = 720;
        // As the display reports it; 0 or less: unknown.
        float dpi = 0;
    };

    Engine();
    explicit Engine(Config config);
    ~Engine();

    // Runs one frame that took `realSeconds` of real time.
    void frame(double realSeconds);
    // Runs frames of `frameSeconds` until `gameSeconds` of game time have passed.
    void runFor(double gameSeconds, double frameSeconds = 1.0 / 60);

    World& world() { return *objects; }
    Clock& clock() { return *clocks; }

    // Joins `system` to the frame, after the systems already there, until the token goes.
    [[nodiscard]] FrameSystemToken addSystem(FrameSystem& system);
    // Keeps `system` in the frame for the rest of the engine's life (one that joined through
    // a token stays where it is); it goes before the engine's own services, so it may still
    // use them as it goes.
    void adoptSystem(std::unique_ptr<FrameSystem> system);

    // Application lifecycle from the platform (window minimised, focus lost, input script).
    void setPaused(bool paused);
    void setFocused(bool focused);
    bool paused() const { return isPaused; }

    // Physics steps run in the last frame; tests and benchmarks read it.
    int lastPhysicsSteps() const { return stepsLastFrame; }

private:
    friend class FrameSystemToken;
    struct Services;

    void removeSystem(FrameSystem& system);
    void retarget(FrameSystem& system, FrameSystemToken* token);

    struct SystemEntry {
        FrameSystem* system;
        FrameSystemToken* token;  // null for adopted systems
    };

    std::unique_ptr<Services> services;
    Clock* clocks = nullptr;
    std::unique_ptr<World> objects;
    std::vector<SystemEntry> systems;
    std::vector<std::unique_ptr<FrameSystem>> adopted;
    std::vector<ServiceToken> offered;
    bool isPaused = false;
    bool isFocused = true;
    int stepsLastFrame = 0;
};

}  // namespace gs
