#include "platform/engine/Engine.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/device/Device.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Screen.h"
#include "platform/time/RoutineScheduler.h"
#include "platform/time/TimerService.h"
#include "platform/tween/TweenService.h"

#include <algorithm>
#include <cmath>

namespace gs {

FrameSystemToken::FrameSystemToken(FrameSystemToken&& other) noexcept
    : engine(other.engine), system(other.system) {
    if (engine)
        engine->retarget(*system, this);
    other.engine = nullptr;
}

FrameSystemToken& FrameSystemToken::operator=(FrameSystemToken&& other) noexcept {
    if (this != &other) {
        reset();
        engine = other.engine;
        system = other.system;
        if (engine)
            engine->retarget(*system, this);
        other.engine = nullptr;
    }
    return *this;
}

FrameSystemToken::~FrameSystemToken() {
    reset();
}

void FrameSystemToken::reset() {
    if (engine)
        engine->removeSystem(*system);
    engine = nullptr;
}

// The per-frame services; they are built before the world and outlive it, so objects torn
// down with the world can still cancel the work they own and let go of their sounds and bodies.
struct Engine::Services {
    explicit Services(Config& c)
        : device(std::move(c.device)),
          audio(c.audio ? std::move(c.audio) : AudioSystem::open({.headless = true})) {
        screen.width = std::max(c.screenWidth, 1);
        screen.height = std::max(c.screenHeight, 1);
        screen.reportedDpi = c.dpi;
    }

    Clock clock;
    std::unique_ptr<Device> device;
    std::unique_ptr<AudioSystem> audio;
    ScreenState screen;
    InputState input;
    PhysicsWorld physics;
    RoutineScheduler routines{clock};
    TimerService timers{clock};
    TweenService tweens{clock};
};

Engine::Engine() : Engine(Config{}) {}

Engine::Engine(Config config) : services(std::make_unique<Services>(config)) {
    Services& s = *services;
    clocks = &s.clock;
    offered.push_back(provide(*clocks));
    if (s.device)
        offered.push_back(provide(*s.device));
    offered.push_back(provide(*s.audio));
    offered.push_back(provide(s.screen));
    offered.push_back(provide(s.input));
    offered.push_back(provide(s.physics));
    offered.push_back(provide(s.routines));
    offered.push_back(provide(s.timers));
    offered.push_back(provide(s.tweens));
    objects = std::make_unique<World>();
    offered.push_back(provide(*objects));
    Random::seed(config.seed);
}

Engine::~Engine() {
    // Systems made around the engine go while every service is still there for them.
    adopted.clear();
    for (SystemEntry& e : systems)
        if (e.token)
            e.token->engine = nullptr;
    systems.clear();
    objects.reset();
    // The rest is withdrawn in the reverse order it was offered, so no service is ever
    // reachable after it has gone.
    while (!offered.empty())
        offered.pop_back();
    services.reset();
}

FrameSystemToken Engine::addSystem(FrameSystem& s) {
    FrameSystemToken token(*this, s);
    systems.push_back({&s, &token});
    // The entry follows the token as it moves out of this function.
    return token;
}

void Engine::adoptSystem(std::unique_ptr<FrameSystem> s) {
    // A system that joined the frame on its own (through a token) is not added twice.
    if (std::none_of(systems.begin(), systems.end(),
                     [&](const SystemEntry& e) { return e.system == s.get(); }))
        systems.push_back({s.get(), nullptr});
    adopted.push_back(std::move(s));
}

void Engine::removeSystem(FrameSystem& s) {
    std::erase_if(systems, [&](const SystemEntry& e) { return e.system == &s; });
}

void Engine::retarget(FrameSystem& s, FrameSystemToken* token) {
    for (SystemEntry& e : systems)
        if (e.system == &s)
            e.token = token;
}

void Engine::setPaused(bool p) {
    if (p == isPaused)
        return;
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
    Services& s = *services;
    w.setTime(clocks->time());

    // A system may leave the frame from inside a call; walking by index sees that.
    auto eachSystem = [this](auto&& call) {
        for (size_t i = 0; i < systems.size(); ++i)
            call(*systems[i].system);
    };

    Input::beginFrame();
    eachSystem([](FrameSystem& f) { f.input(); });

    if (steps > 0) {
        // Behaviours created since the last frame start before their first physics step.
        w.runPendingStarts();
        for (int i = 0; i < steps; ++i) {
            clocks->beginPhysicsStep();
            w.runPhysicsStep();
            s.physics.step(static_cast<float>(Clock::kFixedDeltaTime));
            eachSystem([](FrameSystem& f) { f.physicsStep(Clock::kFixedDeltaTime); });
            clocks->endPhysicsStep();
        }
    }

    w.runPendingStarts();
    w.runUpdate();
    s.routines.resumeDue();
    s.tweens.advance();
    s.timers.advance();
    w.runLateUpdate();
    // HTTP transfers (and what waits on them) advance, URL openers are reaped and the voices
    // move on by the frame's real time.
    if (s.device)
        s.device->update();
    s.audio->update(clocks->unscaledDeltaTime());
    eachSystem([](FrameSystem& f) { f.afterUpdate(); });
    eachSystem([](FrameSystem& f) { f.render(); });

    w.endOfFrame();
    eachSystem([](FrameSystem& f) { f.endOfFrame(); });
}

void Engine::runFor(double gameSeconds, double frameSeconds) {
    double end = clocks->time() + gameSeconds - 1e-9;
    // At time scale 0 game time stands still; a bound keeps a caller from waiting forever.
    const double frameLimit = std::ceil(gameSeconds / frameSeconds) * 100 + 100;
    for (double n = 0; clocks->time() < end; ++n) {
        if (n >= frameLimit) {
            log::warn("runFor stopped: game time stood still");
            return;
        }
        frame(frameSeconds);
    }
}

}  // namespace gs
