// The window and shot runs of the `gunsight` command: the same game as the headless run, drawn
// by the renderer the entry point provides.

#include "platform/app/Host.h"
#include "platform/app/HostServices.h"
#include "platform/app/PngFile.h"
#include "platform/app/Window.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/data/SceneManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace gs {

namespace {

using SteadyClock = std::chrono::steady_clock;

double secondsSince(SteadyClock::time_point t) {
    return std::chrono::duration<double>(SteadyClock::now() - t).count();
}

// Median, 90th and 99th percentile of a series, milliseconds.
struct Spread {
    double median = 0, p90 = 0, p99 = 0;
};

Spread spreadOf(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        return values[std::min(values.size() - 1, static_cast<size_t>(q * (values.size() - 1)))];
    };
    return {at(0.5), at(0.9), at(0.99)};
}

// Milliseconds since the kernel started this process, or a negative value where it does not
// say (the start is kept in clock ticks since boot).
double msSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // The command name in parentheses may hold spaces; the fields after it do not.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    // Field 22 of the line is the start time; the state (field 3) is the first after the name.
    for (int i = 3; i < 22 && rest >> field;)
        ++i;
    unsigned long long ticks = 0;
    if (!(rest >> ticks))
        return -1;
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - ticks / hz) * 1000;
}

// The process's peak and current resident set, kilobytes, from the kernel's status file.
std::pair<long, long> residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long peak = -1, now = -1;
    for (std::string line; std::getline(status, line);) {
        std::istringstream in(line);
        long value = 0;
        if (in >> key >> value) {
            if (key == "VmHWM:")
                peak = value;
            else if (key == "VmRSS:")
                now = value;
        }
    }
    return {peak, now};
}

// Draws every frame into the window in the render phase.
class WindowView final : public FrameSystem {
public:
    WindowView(Window& w, FrameRenderer& r, bool timeIt) : window(w), renderer(r), timed(timeIt) {}

    void render() override {
        if (window.minimised())
            return;
        const auto start = SteadyClock::now();
        renderer.render(service<World>(), window.drawableWidth(), window.drawableHeight());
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
        if (!pixels.empty() || service<Clock>().time() < at - 1e-9)
            return;
        renderer.render(service<World>(), width, height);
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
    HostOptions sim = options;
    // A window without --seconds plays until it is closed; headless, five minutes play
    // several levels of the loop.
    if (!options.timed)
        sim.seconds = 300;
    std::fprintf(stderr,
                 "gunsight: no display (%s); playing headless with the autopilot for %.0f "
                 "seconds instead\n",
                 reason.c_str(), sim.seconds);
    sim.mode = "sim";
    sim.autopilot = true;
    // What happened is the run's trace.
    if (!sim.tracePath)
        sim.tracePath = "-";
    return runSimulation(sim, setup);
}

// What --stats gathers over a window run.
struct RunStats {
    // The blank frame shown as the window opens, and the first frame of the game.
    double blankMs = -1, firstSwapMs = -1;
    // Frame to frame, as the player sees them; and the frames' busy time up to the swap.
    std::vector<double> intervalMs, busyMs;
    std::vector<double> scales;
};

void printStats(const RunStats& run, const std::vector<double>& frameMs, const WindowView& view) {
    const Spread frame = spreadOf(frameMs), render = spreadOf(view.renderMs);
    const Spread interval = spreadOf(run.intervalMs), busy = spreadOf(run.busyMs);
    const Spread scale = spreadOf(run.scales);
    std::vector<double> draws(view.drawCalls.begin(), view.drawCalls.end());
    const Spread calls = spreadOf(draws);
    double total = 0;
    for (double ms : run.intervalMs)
        total += ms;
    const double fps = total > 0 ? 1000.0 * static_cast<double>(run.intervalMs.size()) / total : 0;
    const auto [peakKb, nowKb] = residentKb();
    std::printf(
        "frames %zu: %.1f fps; frame time median %.2f ms, p90 %.2f ms, p99 %.2f ms; busy "
        "median %.2f ms, p99 %.2f ms\n",
        frameMs.size(), fps, interval.median, interval.p90, interval.p99, busy.median, busy.p99);
    std::printf(
        "CPU frame time median %.2f ms, p99 %.2f ms; rendering median %.2f ms, p99 %.2f ms; "
        "draw calls per frame median %.0f, p99 %.0f\n",
        frame.median, frame.p99, render.median, render.p99, calls.median, calls.p99);
    std::printf("render scale median %.2f, lowest %.2f, last %.2f\n", scale.median,
                run.scales.empty() ? 0 : *std::min_element(run.scales.begin(), run.scales.end()),
                run.scales.empty() ? 0 : run.scales.back());
    std::printf(
        "first frame presented %.1f ms after the process started (blank), the game's first "
        "%.1f ms; resident %ld kB, peak %ld kB\n",
        run.blankMs, run.firstSwapMs, nowKb, peakKb);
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
    window->presentBlank();
    const double blankMs = msSinceProcessStart();
    auto renderer = setup.makeRenderer();
    if (!renderer)
        return runHeadlessInstead(options, setup, "the renderer does not start");
    if (options.renderScale)
        renderer->setRenderScale(*options.renderScale);

    std::vector<double> frameMs;
    RunStats run;
    run.blankMs = blankMs;
    {
        auto running = startEngine(options, {.live = true,
                                             .screenWidth = window->drawableWidth(),
                                             .screenHeight = window->drawableHeight(),
                                             .displayDpi = window->displayDpi()});
        Engine& engine = *running;
        engine.clock().setTargetFrameRate(options.fps);
        WindowView view(*window, *renderer, options.stats);
        FrameSystemToken viewToken = engine.addSystem(view);
        if (setup.start)
            setup.start(engine, options);
        const std::string firstScene = options.scene.value_or(setup.firstScene);
        if (!SceneManager::loadScene(firstScene)) {
            if (setup.stop)
                setup.stop();
            // A name outside the build list is a bad argument; a listed scene whose file
            // does not load is a failure of the run.
            return SceneManager::inBuildList(firstScene) ? 1 : 2;
        }

        auto last = SteadyClock::now();
        while (window->pumpEvents(engine)) {
            if (options.timed && engine.clock().time() >= options.seconds - 1e-9)
                break;
            if (window->minimised()) {
                // Nothing shows and the game is paused: wait for the window to come back.
                // The real clock counts the absence, which the game may ask about on return.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const auto now = SteadyClock::now();
                engine.clock().passRealTime(std::chrono::duration<double>(now - last).count());
                last = now;
                continue;
            }
            const auto start = SteadyClock::now();
            const double dt = std::chrono::duration<double>(start - last).count();
            last = start;
            engine.frame(dt);
            if (options.stats)
                frameMs.push_back(secondsSince(start) * 1000);
            window->swap();
            const double busy = secondsSince(start);
            renderer->frameDone(busy);
            if (options.stats) {
                if (run.firstSwapMs < 0) {
                    run.firstSwapMs = msSinceProcessStart();
                } else {
                    run.intervalMs.push_back(dt * 1000);
                }
                run.busyMs.push_back(busy * 1000);
                run.scales.push_back(renderer->lastFrameStats().renderScale);
            }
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
            printStats(run, frameMs, view);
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
    if (options.renderScale)
        renderer->setRenderScale(*options.renderScale);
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
