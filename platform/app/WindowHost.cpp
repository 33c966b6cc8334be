// The window and shot runs of the `gunsight` command: the same game as the headless run, drawn
// by the renderer the entry point provides.

#include "platform/app/Host.h"
#include "platform/app/HostServices.h"
#include "platform/app/PngFile.h"
#include "platform/app/Window.h"
#include "platform/core/Log.h"
#include "platform/data/SceneManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace gs {

namespace {

using SteadyClock = std::chrono::steady_clock;

double secondsSince(SteadyClock::time_point t) {
    return std::chrono::duration<double>(SteadyClock::now() - t).count();
}

// Median and 99th percentile of a series, milliseconds.
struct Spread {
    double median = 0, p99 = 0;
};

Spread spreadOf(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        return values[std::min(values.size() - 1, static_cast<size_t>(q * (values.size() - 1)))];
    };
    return {at(0.5), at(0.99)};
}

// Draws every frame into the window in the render phase.
class WindowView final : public FrameSystem {
public:
    WindowView(Window& w, FrameRenderer& r, bool timeIt) : window(w), renderer(r), timed(timeIt) {}

    void render() override {
        if (window.minimised())
            return;
        const auto start = SteadyClock::now();
        renderer.render(Engine::current()->world(), window.drawableWidth(),
                        window.drawableHeight());
        if (timed) {
            renderer.finish();
            renderMs.push_back(secondsSince(start) * 1000);
            drawCalls.push_back(renderer.lastFrameStats().drawCalls);
        }
    }

    std::vector<double> renderMs;
    std::vector<int> drawCalls;

private:
    Window& window;
    FrameRenderer& renderer;
    bool timed;
};

// Draws the one frame whose game time reaches the shot's time and keeps its pixels.
class ShotView final : public FrameSystem {
public:
    ShotView(FrameRenderer& r, double t, int w, int h) : renderer(r), at(t), width(w), height(h) {}

    void render() override {
        if (!pixels.empty() || Clock::current().time() < at - 1e-9)
            return;
        renderer.render(Engine::current()->world(), width, height);
        pixels = renderer.readPixels(width, height);
        stats = renderer.lastFrameStats();
    }

    std::vector<uint8_t> pixels;
    FrameStats stats;

private:
    FrameRenderer& renderer;
    double at;
    int width, height;
};

int runHeadlessInstead(const HostOptions& options, const GameSetup& setup,
                       const std::string& reason) {
    std::fprintf(stderr,
                 "gunsight: no display (%s); playing headless with the autopilot for %.0f "
                 "seconds instead\n",
                 reason.c_str(), options.seconds);
    HostOptions sim = options;
    sim.mode = "sim";
    sim.autopilot = true;
    // What happened is the run's trace.
    if (!sim.tracePath)
        sim.tracePath = "-";
    return runSimulation(sim, setup);
}

void printStats(const std::vector<double>& frameMs, const WindowView& view) {
    const Spread frame = spreadOf(frameMs), render = spreadOf(view.renderMs);
    std::vector<double> draws(view.drawCalls.begin(), view.drawCalls.end());
    const Spread calls = spreadOf(draws);
    std::printf(
        "frames %zu: CPU frame time median %.2f ms, p99 %.2f ms; rendering median %.2f ms, "
        "p99 %.2f ms; draw calls per frame median %.0f, p99 %.0f\n",
        frameMs.size(), frame.median, frame.p99, render.median, render.p99, calls.median,
        calls.p99);
}

}  // namespace

int runWindowed(const HostOptions& options, const GameSetup& setup) {
    if (!setup.makeRenderer)
        return runHeadlessInstead(options, setup, "this build has no renderer");
    std::string error;
    auto window =
        Window::open({.width = options.screenWidth, .height = options.screenHeight}, error);
    if (!window)
        return runHeadlessInstead(options, setup, error);
    auto renderer = setup.makeRenderer();
    if (!renderer)
        return runHeadlessInstead(options, setup, "the renderer does not start");

    installServices(options, {.live = true,
                              .screenWidth = window->drawableWidth(),
                              .screenHeight = window->drawableHeight(),
                              .displayDpi = window->displayDpi()});
    std::vector<double> frameMs;
    {
        Engine engine(Engine::Config{options.seed});
        engine.clock().setTargetFrameRate(options.fps);
        DeviceFrame deviceFrame;
        engine.addSystem(deviceFrame);
        WindowView view(*window, *renderer, options.stats);
        engine.addSystem(view);
        if (setup.start)
            setup.start(engine, options);
        if (!SceneManager::loadScene(options.scene.value_or(setup.firstScene))) {
            if (setup.stop)
                setup.stop();
            return 2;
        }

        auto last = SteadyClock::now();
        while (window->pumpEvents(engine)) {
            if (options.timed && engine.clock().time() >= options.seconds - 1e-9)
                break;
            if (window->minimised()) {
                // Nothing shows and the game is paused: wait for the window to come back.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                last = SteadyClock::now();
                continue;
            }
            const auto start = SteadyClock::now();
            const double dt = std::chrono::duration<double>(start - last).count();
            last = start;
            engine.frame(dt);
            if (options.stats)
                frameMs.push_back(secondsSince(start) * 1000);
            window->swap();
            // Vsync paces the frames where it works; the game's target frame rate caps them
            // either way.
            const int target = engine.clock().targetFrameRate();
            const double period = target > 0 ? 1.0 / target : window->hasVsync() ? 0 : 1.0 / 60;
            const double left = period - secondsSince(start);
            if (left > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(left));
        }
        if (setup.stop)
            setup.stop();
        if (options.stats)
            printStats(frameMs, view);
    }
    return 0;
}

int runShot(const HostOptions& options, const GameSetup& setup) {
    // Headless unless the caller chose a video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!setup.makeRenderer) {
        std::fprintf(stderr, "gunsight shot: this build has no renderer\n");
        return 1;
    }
    std::string error;
    auto window = Window::open({.width = options.screenWidth,
                                .height = options.screenHeight,
                                .hidden = true,
                                .resizable = false,
                                .vsync = false,
                                .icon = ""},
                               error);
    if (!window) {
        std::fprintf(stderr, "gunsight shot: no GL context: %s\n", error.c_str());
        return 1;
    }
    auto renderer = setup.makeRenderer();
    if (!renderer) {
        std::fprintf(stderr, "gunsight shot: the renderer does not start\n");
        return 1;
    }
    // The starting scene loads at the end of the first frame, so the second frame is the
    // earliest that shows it.
    HostOptions run = options;
    run.seconds = std::max(options.seconds, 2.0 / options.fps);
    ShotView view(*renderer, run.seconds, window->drawableWidth(), window->drawableHeight());
    if (const int code = runSimulation(run, setup, &view); code != 0)
        return code;
    if (view.pixels.empty()) {
        std::fprintf(stderr, "gunsight shot: game time never reached %.3f seconds\n", run.seconds);
        return 1;
    }
    if (!writePng(*options.outPath, window->drawableWidth(), window->drawableHeight(),
                  view.pixels)) {
        std::fprintf(stderr, "gunsight shot: cannot write %s\n", options.outPath->c_str());
        return 1;
    }
    log::info("shot: {} at {:.3f} s, {} draw calls", *options.outPath, run.seconds,
              view.stats.drawCalls);
    return 0;
}

}  // namespace gs
