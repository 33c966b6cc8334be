// The window and shot runs of the `gunsight` command: the same game as the headless run, drawn
// by the renderer the entry point provides.

#include "platform/app/Host.h"
#ifdef __EMSCRIPTEN__
#include "platform/app/BrowserLoop.h"
#endif
#include "platform/app/HostServices.h"
#include "platform/app/PngFile.h"
#include "platform/app/ProcessStart.h"
#include "platform/app/ReplayPlayer.h"
#include "platform/app/ReplayWriter.h"
#include "platform/app/StopSignals.h"
#include "platform/app/TraceRecorder.h"
#include "platform/app/Window.h"
#include "platform/core/AppExit.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/render/Screen.h"

#include <SDL2/SDL.h>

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
        if (drawing)
            draw();
    }

    // Draws the world as it stands, outside the frame too (a paused replay).
    void draw() {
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
    // Off where the loop draws by itself (a replay, which may play several frames a draw).
    bool drawing = true;

private:
    Window& window;
    FrameRenderer& renderer;
    bool timed;
};

// Draws the one frame whose game time reaches the shot's time and keeps its pixels.
class ShotView final : public FrameSystem {
public:
    ShotView(FrameRenderer& r, double t, bool u, int w, int h)
        : renderer(r), at(t), unscaled(u), room{w, h} {}

    void render() override {
        const Clock& clock = service<Clock>();
        if (!pixels.empty() || (unscaled ? clock.unscaledTime() : clock.time()) < at - 1e-9)
            return;
        // The screen as it is by then (a script may have turned it), in the corner of a
        // surface made big enough for every size the script gives.
        width = std::min(Screen::width(), room.x);
        height = std::min(Screen::height(), room.y);
        // Drawn twice, the second written: a frame that fills the glyph atlas shows the
        // glyphs that did not fit only once the atlas has grown, before the next frame. A
        // window shows that next frame a sixtieth of a second later; a shot has no other.
        renderer.render(service<World>(), width, height);
        renderer.render(service<World>(), width, height);
        pixels = renderer.readPixels(width, height);
        stats = renderer.lastFrameStats();
    }

    std::vector<uint8_t> pixels;
    FrameStats stats;
    int width = 0, height = 0;

private:
    FrameRenderer& renderer;
    double at;
    bool unscaled;
    struct {
        int x, y;
    } room;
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
    sim.logFile = true;
    // The player reads what the game played; the trace goes only where --trace says.
    RunSummary summary;
    const int code = runSimulation(sim, setup, nullptr, &summary);
    if (code == 0) {
        const std::string logged = summary.logFile.empty() ? "" : "; the log is " + summary.logFile;
        std::fprintf(stderr, "gunsight: played %.0f seconds headless: %d %s won, %d lost%s\n",
                     summary.gameSeconds, summary.levelsWon,
                     summary.levelsWon == 1 ? "level" : "levels", summary.levelsLost,
                     logged.c_str());
    }
    return code;
}

// What --stats gathers over a window run.
struct RunStats {
    // The blank frame shown as the window opens, and the game's first picture.
    double blankMs = -1, firstSwapMs = -1;
    int64_t frames = 0;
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
    // The longest frame too: one freeze (a disk that held a frame up for seconds) hides below
    // every percentile of a long run.
    auto longest = [](const std::vector<double>& ms) {
        return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    };
    std::printf(
        "frames %zu: %.1f fps; frame time median %.2f ms, p90 %.2f ms, p99 %.2f ms, longest "
        "%.2f ms; busy median %.2f ms, p99 %.2f ms, longest %.2f ms\n",
        frameMs.size(), fps, interval.median, interval.p90, interval.p99, longest(run.intervalMs),
        busy.median, busy.p99, longest(run.busyMs));
    std::printf(
        "CPU frame time median %.2f ms, p99 %.2f ms; rendering median %.2f ms, p99 %.2f ms; "
        "draw calls per frame median %.0f, p99 %.0f\n",
        frame.median, frame.p99, render.median, render.p99, calls.median, calls.p99);
    std::printf("render scale median %.2f, lowest %.2f, last %.2f\n", scale.median,
                run.scales.empty() ? 0 : *std::min_element(run.scales.begin(), run.scales.end()),
                run.scales.empty() ? 0 : run.scales.back());
    std::printf(
        "first frame presented %.1f ms after the process started (blank), the game's first "
        "picture %.1f ms; resident %ld kB, peak %ld kB\n",
        run.blankMs, run.firstSwapMs, nowKb, peakKb);
}

// The setting that says how many replays the data folder keeps (0: none are recorded).
constexpr std::string_view kReplaysKept = "replays_kept";
constexpr int kReplaysKeptDefault = 20;
constexpr std::string_view kReplayExtension = ".gsreplay";

// Leaves room for one more replay among the newest `kept`.
void pruneReplays(const std::filesystem::path& dir, int kept) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == kReplayExtension)
            files.push_back(entry.path());
    // Names begin with the time they were recorded, so their order is their age.
    std::sort(files.begin(), files.end());
    const size_t keep = kept > 0 ? static_cast<size_t>(kept - 1) : 0;
    for (size_t i = 0; i + keep < files.size(); ++i)
        std::filesystem::remove(files[i], ec);
}

std::filesystem::path newReplayPath(const std::filesystem::path& dir) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    // A count within the second, always two digits, so names sort as the games were played:
    // one past the highest of this second still there, not the first free one, which the
    // pruning of an earlier game of the same second would hand out again, sorting the newest
    // replay first to go.
    const auto named = [&](int n) {
        char count[16];
        std::snprintf(count, sizeof count, "-%02d", n);
        return dir / (std::string(stamp) + count + std::string(kReplayExtension));
    };
    int last = 0;
    for (int n = 1; n <= 99; ++n)
        if (std::filesystem::exists(named(n)))
            last = n;
    return named(last + 1);
}

// The game's start as a replay needs it, taken before anything of the game has run.
ReplayStart replayStartOf(const HostOptions& options, const GameSetup& setup) {
    Device& device = service<Device>();
    ReplayStart s;
    s.gameVersion = Replay::gameVersion();
    s.seed = options.seed;
    s.scene = options.scene.value_or(setup.firstScene);
    s.screenWidth = Screen::width();
    s.screenHeight = Screen::height();
    s.dpi = Screen::dpi();
    s.safeArea = options.safeArea;
    s.language = device.facts().systemLanguage();
    s.deviceModel = device.facts().deviceModel();
    s.appVersion = device.facts().appVersion();
    s.ads = options.ads;
    s.prefs = storeSnapshot(device.store());
    std::ifstream remote(device.dataFolder() / "data" / "remote.data", std::ios::binary);
    if (remote) {
        std::stringstream text;
        text << remote.rdbuf();
        s.remoteConfig = text.str();
    }
    return s;
}

// Records the game of a window into the data folder's replays/, frame by frame.
class ReplayRecording {
public:
    ReplayRecording(const HostOptions& options, const GameSetup& setup) {
        const int kept = service<Device>().store().getInt(kReplaysKept, kReplaysKeptDefault);
        if (kept <= 0)
            return;
        const auto dir = service<Device>().dataFolder() / "replays";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        pruneReplays(dir, kept);
        path = newReplayPath(dir);
        writer.emplace(path, replayStartOf(options, setup));
        if (!writer->ok()) {
            log::error("replay: cannot write {}; this game is not recorded", path.string());
            writer.reset();
            return;
        }
        log::info("replay: recording to {}", path.string());
    }

    // After each frame: how long it was and the events handed over before it.
    void frame(Engine& engine, int64_t micros, const std::vector<InputScriptEvent>& events) {
        if (!writer)
            return;
        writer->frame(micros, events);
        const int64_t played = ++frames;
        if (played % Replay::digestEvery == 0)
            writer->digest(played, Replay::digest(engine.world(), played, engine.clock().time()));
        checkWritten();
    }

    // The last frame always has a digest, so a replay that went another way at the very end
    // says so too.
    void close(Engine& engine) {
        if (!writer)
            return;
        if (frames % Replay::digestEvery != 0)
            writer->digest(frames, Replay::digest(engine.world(), frames, engine.clock().time()));
        writer->close();
        checkWritten();
    }

private:
    // A full disk takes the writes without a word until the stream gives up: say so once and
    // stop, and take away a file left empty, which no replay could play.
    void checkWritten() {
        if (!writer || writer->ok())
            return;
        writer.reset();
        log::error(
            "replay: cannot write {} (is the disk full?); the rest of this game is not "
            "recorded",
            path.string());
        std::error_code ec;
        if (std::filesystem::file_size(path, ec) == 0 && !ec)
            std::filesystem::remove(path, ec);
    }

    std::filesystem::path path;
    std::optional<ReplayWriter> writer;
    int64_t frames = 0;
};

// A window run's input script: each event goes into the window's queue once the game's
// unscaled time reaches it, and takes the road a real one takes from there.
class ScriptedWindowInput {
public:
    explicit ScriptedWindowInput(InputScript s) : script(std::move(s)) {}

    void post(Window& window, double now) {
        for (; next < script.events.size() && script.events[next].time <= now + 1e-9; ++next)
            window.post(script.events[next]);
    }
    // While the window is minimised the game's clock stands still, so the next event comes
    // at once.
    void postNext(Window& window) {
        if (next < script.events.size())
            window.post(script.events[next++]);
    }

private:
    InputScript script;
    size_t next = 0;
};

}  // namespace

namespace {

// Everything a window run holds, in the order it is made (and so let go of in reverse): one
// object, so that the page, whose loop outlives the call that starts it, can keep it.
struct WindowedRun {
    HostOptions options;
    GameSetup setup;
    std::unique_ptr<Window> window;
    std::unique_ptr<FrameRenderer> renderer;
    std::optional<ScriptedWindowInput> scripted;
    std::optional<TraceRecorder> trace;
    std::vector<double> frameMs;
    RunStats run;
    std::unique_ptr<Engine> running;
    std::optional<WindowView> view;
    FrameSystemToken viewToken;
    std::optional<ReplayRecording> recording;
    ServiceToken rumbleToken;
    // The pause panel's Quit: the run ends after the frame that asked. A page cannot close
    // itself, so the browser offers none.
    struct QuitAfterFrame final : AppExit {
        bool asked = false;
        void requestExit() override { asked = true; }
    } quit;
    ServiceToken quitToken;
    SteadyClock::time_point last;
    std::vector<InputScriptEvent> happened;
    bool firstFrame = true;
};

}  // namespace

int runWindowed(const HostOptions& givenOptions, const GameSetup& givenSetup) {
    if (!givenSetup.makeRenderer)
        return runHeadlessInstead(givenOptions, givenSetup, "this build has no renderer");
    auto state = std::make_unique<WindowedRun>();
    WindowedRun& r = *state;
    r.options = givenOptions;
    r.options.logFile = true;
    r.setup = givenSetup;
    // What the window's start says is written to the log file once the data folder is known.
    log::holdForFile();
    const HostOptions& options = r.options;
    const GameSetup& setup = r.setup;
    std::string error;
    r.window = Window::open({.width = options.screenWidth, .height = options.screenHeight}, error);
    if (!r.window)
        return runHeadlessInstead(options, setup, error);
    Window& window = *r.window;
    window.presentBlank();
    r.run.blankMs = msSinceProcessStart();
    r.renderer = setup.makeRenderer();
    if (!r.renderer)
        return runHeadlessInstead(options, setup, "the renderer does not start");
    FrameRenderer& renderer = *r.renderer;
    if (options.renderScale)
        renderer.setRenderScale(*options.renderScale);

    if (options.inputPath) {
        InputScriptError err;
        auto parsed = InputScript::load(*options.inputPath, err);
        if (!parsed) {
            std::fprintf(stderr, "%s:%d: %s\n", options.inputPath->c_str(), err.line,
                         err.message.c_str());
            return 2;
        }
        r.scripted.emplace(std::move(*parsed));
    }
    if (options.tracePath) {
        r.trace.emplace(*options.tracePath);
        if (!r.trace->ok())
            return 1;
    }

    r.running = startEngine(options, {.live = true,
                                      .screenWidth = window.drawableWidth(),
                                      .screenHeight = window.drawableHeight(),
                                      .displayDpi = window.displayDpi()});
    Engine& engine = *r.running;
    engine.clock().setTargetFrameRate(options.fps);
    r.view.emplace(window, renderer, options.stats);
    r.viewToken = engine.addSystem(*r.view);
    r.recording.emplace(options, setup);
    if (Rumble* rumble = window.rumble())
        r.rumbleToken = engine.provide<Rumble>(*rumble);
#ifndef __EMSCRIPTEN__
    r.quitToken = engine.provide<AppExit>(r.quit);
#endif
    if (auto failed = startGame(engine, options, setup))
        return *failed;

    r.last = SteadyClock::now();
    // The real clock counts an absence, which the game may ask about on return.
    auto passAbsence = [&r, &engine](SteadyClock::time_point now) {
        InputScriptEvent away;
        away.verb = InputScriptEvent::Verb::Absent;
        away.seconds = std::chrono::duration<double>(now - r.last).count();
        applyInputEvent(engine, away);
        r.happened.push_back(away);
        r.last = now;
    };
    // One turn of the loop: false once the run is over. `waitMs` is how long to wait before
    // the next turn (the browser's own frame callback paces the page instead).
    auto step = [&r, &options, &setup, &engine, &window, &renderer,
                 passAbsence](double& waitMs) -> bool {
        waitMs = 0;
        if (r.quit.asked || StopSignals::received())
            return false;
        if (r.scripted)
            r.scripted->post(window, engine.clock().unscaledTime());
        const size_t before = r.happened.size();
        if (!window.pumpEvents(engine, &r.happened))
            return false;
        if (options.timed && engine.clock().time() >= options.seconds - 1e-9)
            return false;
        if (window.minimised()) {
            // Nothing shows and the game is paused: wait for the window to come back.
            waitMs = 50;
            passAbsence(SteadyClock::now());
            if (r.scripted)
                r.scripted->postNext(window);
            return true;
        }
        // A page hidden and shown again between two of its frames gets no turn in between
        // (the browser stops calling it): the time it was away is an absence too.
        for (size_t i = before; i < r.happened.size(); ++i)
            if (r.happened[i].verb == InputScriptEvent::Verb::Pause) {
                passAbsence(SteadyClock::now());
                break;
            }
        const auto start = SteadyClock::now();
        // Whole microseconds, as the replay keeps them.
        const int64_t micros =
            Replay::toMicros(std::chrono::duration<double>(start - r.last).count());
        r.last = start;
        const double dt = static_cast<double>(micros) / 1e6;
        if (options.autopilot && setup.beforeFrame)
            setup.beforeFrame(engine, options);
        engine.frame(dt);
        r.recording->frame(engine, micros, r.happened);
        r.happened.clear();
        if (options.stats)
            r.frameMs.push_back(secondsSince(start) * 1000);
        // The starting scene joins the world at the end of the first frame, so that frame
        // draws nothing, as the blank did. It is not presented and its period not waited
        // out: the blank stays on screen and the picture comes a frame (with vsync, a
        // refresh) sooner. Every later frame is presented, whatever it draws.
        const bool draws = renderer.lastFrameStats().drawCalls > 0;
        const bool shown = draws || !r.firstFrame;
        r.firstFrame = false;
        if (shown)
            window.swap();
        const double busy = secondsSince(start);
#ifdef __EMSCRIPTEN__
        // WebGL draws after the frame's callback has returned, so the busy time is the game's
        // side alone (half a millisecond at a phone's size, drawn at 30 fps by a software GPU):
        // the render scale follows the frames as the page shows them instead.
        renderer.frameDone(dt);
#else
        renderer.frameDone(busy);
#endif
        if (options.stats) {
            if (r.run.firstSwapMs < 0 && draws)
                r.run.firstSwapMs = msSinceProcessStart();
            if (r.run.frames++ > 0)
                r.run.intervalMs.push_back(dt * 1000);
            r.run.busyMs.push_back(busy * 1000);
            r.run.scales.push_back(renderer.lastFrameStats().renderScale);
        }
        if (!shown)
            return true;
        // Vsync paces the frames where it works; the game's target frame rate caps them
        // either way.
        const int target = engine.clock().targetFrameRate();
        const double period = target > 0 ? 1.0 / target : window.hasVsync() ? 0 : 1.0 / 60;
        waitMs = (period - secondsSince(start)) * 1000;
        return true;
    };
    auto finish = [&r, &setup, &options] {
        r.recording->close(*r.running);
        const int stoppedBy = StopSignals::received();
        if (stoppedBy)
            log::warn("game stopped by {}", StopSignals::name(stoppedBy));
        if (r.trace)
            r.trace->end(setup.prefsSnapshot ? setup.prefsSnapshot()
                                             : storeSnapshot(service<Device>().store()),
                         stoppedBy ? StopSignals::name(stoppedBy) : "");
        if (setup.stop)
            setup.stop();
        if (options.stats)
            printStats(r.run, r.frameMs, *r.view);
    };
#ifdef __EMSCRIPTEN__
    // The page's loop is the browser's, and outlives this call: the run is handed to it whole,
    // and ends with the page (or when the run is over, where it is let go of as here).
    runBrowserLoop(
        window, [state = std::shared_ptr<WindowedRun>(std::move(state)), step, finish]() mutable {
            double waitMs = 0;
            if (step(waitMs))
                return true;
            finish();
            state.reset();
            return false;
        });
#endif
    StopSignals signals;
    for (double waitMs = 0; step(waitMs);)
        if (waitMs > 0)
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(waitMs));
    finish();
    // The run's engine, and with it the settings store's last writes, goes as `state` does.
    if (const int stoppedBy = StopSignals::received())
        return StopSignals::exitCode(stoppedBy);
    return 0;
}

int runReplayWindow(const HostOptions& given, const GameSetup& setup) {
    std::string error;
    auto loaded = Replay::load(*given.replayPath, error);
    if (!loaded) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    ReplayPlayer replay(std::move(*loaded), *given.replayPath);
    const HostOptions options = replay.options(given);
    if (!setup.makeRenderer) {
        std::fprintf(stderr, "gunsight replay: this build has no renderer\n");
        return 1;
    }
    auto window = Window::open({.title = "Gunsight replay",
                                .width = options.screenWidth,
                                .height = options.screenHeight,
                                .playerInput = false},
                               error);
    if (!window) {
        // A display may be there and still refuse the window (one larger than it allows).
        std::fprintf(stderr, "gunsight replay: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    auto renderer = setup.makeRenderer();
    if (!renderer) {
        std::fprintf(stderr, "gunsight replay: the renderer does not start\n");
        return 1;
    }
    {
        // The game is played at the recorded screen, whatever size the window shows it at.
        auto running = startEngine(options, {.live = true,
                                             .screenWidth = options.screenWidth,
                                             .screenHeight = options.screenHeight,
                                             .displayDpi = std::nullopt});
        Engine& engine = *running;
        // Drawn once a shown frame, however many recorded frames it plays.
        WindowView view(*window, *renderer, false);
        view.drawing = false;
        FrameSystemToken viewToken = engine.addSystem(view);
        // The recorded game offered Quit; played back, it sees it and the recording ends
        // where the player used it.
        struct RecordedQuit final : AppExit {
            void requestExit() override {}
        } recordedQuit;
        ServiceToken quitToken = engine.provide<AppExit>(recordedQuit);
        if (auto failed = startGame(engine, options, setup))
            return *failed;
        std::printf("replay %s: %zu frames; Space pauses, 1/2/4 set the speed, Esc closes\n",
                    given.replayPath->c_str(), replay.frameCount());
        bool paused = false;
        int speed = 1;
        // Recorded time still owed to the game at this speed.
        double owed = 0;
        auto last = SteadyClock::now();
        while (window->pumpEvents(engine)) {
            bool quit = false;
            for (int key : window->keysPressed()) {
                if (key == SDLK_ESCAPE || key == SDLK_q)
                    quit = true;
                else if (key == SDLK_SPACE || key == SDLK_p)
                    paused = !paused;
                else if (key == SDLK_1 || key == SDLK_2 || key == SDLK_4)
                    speed = key == SDLK_1 ? 1 : key == SDLK_2 ? 2 : 4;
            }
            if (quit)
                break;
            const auto start = SteadyClock::now();
            const double wall = std::chrono::duration<double>(start - last).count();
            last = start;
            if (paused || replay.finished() || replay.diverged()) {
                owed = 0;
            } else {
                // The recorded frames that fit in the time that passed, at least one.
                owed += std::min(wall, 0.25) * speed;
                do {
                    owed -= replay.nextFrameSeconds();
                    if (!replay.step(engine))
                        break;
                } while (!replay.finished() && owed >= replay.nextFrameSeconds());
                if (replay.finished() && !replay.diverged())
                    std::printf("replay: played to its end; Esc closes\n");
            }
            view.draw();
            window->swap();
            std::this_thread::sleep_for(std::chrono::milliseconds(paused ? 30 : 2));
        }
        if (setup.stop)
            setup.stop();
    }
    return replay.diverged() ? 3 : 0;
}

int runShot(const HostOptions& options, const GameSetup& setup) {
    // Headless unless the caller chose a video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!setup.makeRenderer) {
        std::fprintf(stderr, "gunsight shot: this build has no renderer\n");
        return 1;
    }
    // A script that turns or resizes the screen needs room for each size it gives; a script
    // that does not load is reported by the run itself.
    int roomWidth = options.screenWidth, roomHeight = options.screenHeight;
    if (options.inputPath) {
        InputScriptError ignored;
        if (auto script = InputScript::load(*options.inputPath, ignored))
            for (const InputScriptEvent& e : script->events)
                if (e.verb == InputScriptEvent::Verb::Screen) {
                    roomWidth = std::max(roomWidth, static_cast<int>(e.x));
                    roomHeight = std::max(roomHeight, static_cast<int>(e.y));
                }
    }
    std::string error;
    auto window = Window::open({.width = roomWidth,
                                .height = roomHeight,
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
    ShotView view(*renderer, run.seconds, options.unscaledSeconds, window->drawableWidth(),
                  window->drawableHeight());
    if (const int code = runSimulation(run, setup, &view); code != 0)
        return code;
    if (view.pixels.empty()) {
        std::fprintf(stderr, "gunsight shot: game time never reached %.3f seconds\n", run.seconds);
        return 1;
    }
    if (!writePng(*options.outPath, view.width, view.height, view.pixels)) {
        std::fprintf(stderr, "gunsight shot: cannot write %s\n", options.outPath->c_str());
        return 1;
    }
    log::info("shot: {} at {:.3f} s, {} draw calls", *options.outPath, run.seconds,
              view.stats.drawCalls);
    return 0;
}

}  // namespace gs
