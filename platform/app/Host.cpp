#include "platform/app/Host.h"

#include "platform/app/HostServices.h"
#include "platform/app/InputScript.h"
#include "platform/app/ReplayPlayer.h"
#include "platform/app/TraceRecorder.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Context.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Screen.h"
#include "platform/time/MainThreadDispatcher.h"
#include "platform/ui/EventSystem.h"

#include <SDL2/SDL.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <regex>

namespace gs {

std::optional<HostOptions> parseCommandLine(int argc, char** argv, int& exitCode) {
    HostOptions o;
    CLI::App app{"Gunsight: arcade air combat"};
    app.require_subcommand(0, 1);
    std::string screen;

    auto addCommon = [&](CLI::App& cmd) {
        cmd.add_option("--scene", o.scene, "start in this scene instead of the splash scene");
        cmd.add_option("--data-dir", o.dataDir, "folder for settings and files");
        cmd.add_option("--screen", screen, "screen size WxH in pixels");
        cmd.add_option("--dpi", o.dpi, "display density in dots per inch");
        cmd.add_option("--language", o.language, "system language, e.g. English");
        cmd.add_option("--device-model", o.deviceModel, "device model name");
        cmd.add_option("--app-version", o.appVersion, "application version");
        cmd.add_option("--seed", o.seed, "random seed");
    };
    addCommon(app);
    CLI::App* sim = app.add_subcommand("sim", "run the game headless and deterministic");
    addCommon(*sim);
    sim->add_option("--seconds", o.seconds, "simulated game time to run")
        ->check(CLI::NonNegativeNumber);
    sim->add_option("--fps", o.fps, "frames per second")->check(CLI::Range(1, 1000));
    sim->add_option("--input", o.inputPath, "input script");
    sim->add_option("--trace", o.tracePath, "write the run trace to this file");
    sim->add_flag("--autopilot", o.autopilot, "play by itself");
    sim->add_option("--replay", o.replayPath, "play this replay instead of a new game")
        ->check(CLI::ExistingFile);

    CLI::Option* playSeconds =
        app.add_option("--seconds", o.seconds, "stop after this much game time")
            ->check(CLI::NonNegativeNumber);
    app.add_option("--fps", o.fps, "target frame rate")->check(CLI::Range(1, 1000));
    app.add_flag("--stats", o.stats, "print frame times and draw calls at the end");
    app.add_option("--input", o.inputPath, "input script, played as the window's own events");
    app.add_option("--trace", o.tracePath, "write the run trace to this file");

    CLI::App* replay = app.add_subcommand("replay", "watch a recorded game in a window");
    replay->add_option("FILE", o.replayPath, "the replay")->required()->check(CLI::ExistingFile);

    CLI::App* shot = app.add_subcommand("shot", "render one frame of a headless run to a PNG");
    addCommon(*shot);
    shot->add_option("--seconds", o.seconds, "simulated game time of the frame")
        ->check(CLI::NonNegativeNumber);
    shot->add_option("--fps", o.fps, "frames per second")->check(CLI::Range(1, 1000));
    shot->add_option("--input", o.inputPath, "input script");
    shot->add_flag("--autopilot", o.autopilot, "play by itself up to the frame");
    shot->add_option("--out", o.outPath, "the PNG file to write")->required();
    for (CLI::App* cmd : {sim, shot})
        cmd->add_flag("--unscaled", o.unscaledSeconds,
                      "count --seconds in unscaled time, which runs on while the game is paused");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitCode = app.exit(e);
        if (exitCode == 0)
            return std::nullopt;
        exitCode = 2;
        return std::nullopt;
    }
    if (sim->parsed())
        o.mode = "sim";
    if (shot->parsed())
        o.mode = "shot";
    if (replay->parsed())
        o.mode = "replay";
    o.timed = o.mode != "play" || playSeconds->count() > 0;
    if (!screen.empty()) {
        std::smatch m;
        if (!std::regex_match(screen, m, std::regex(R"((\d{1,5})x(\d{1,5}))")) ||
            std::stoi(m[1]) == 0 || std::stoi(m[2]) == 0) {
            std::fprintf(stderr, "--screen: expected WxH, for example 1280x720\n");
            exitCode = 2;
            return std::nullopt;
        }
        o.screenWidth = std::stoi(m[1]);
        o.screenHeight = std::stoi(m[2]);
    }
    exitCode = 0;
    return o;
}

namespace {

// Device facts as the platform reports them, with the command line's overrides on top.
DeviceFacts factsFor(const HostOptions& o, const RunEnvironment& env) {
    DeviceFacts f = DeviceFacts::detect();
    if (o.language)
        f.setSystemLanguage(*o.language);
    if (o.deviceModel)
        f.setDeviceModel(*o.deviceModel);
    if (o.appVersion)
        f.setAppVersion(*o.appVersion);
    if (o.dpi)
        f.setDpi(*o.dpi);
    else if (env.displayDpi)
        f.setDpi(*env.displayDpi);
    f.setScreenSize({env.screenWidth, env.screenHeight});
    return f;
}

}  // namespace

nlohmann::json storeSnapshot(KeyValueStore& store) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : store.entries())
        std::visit([&, k = key](const auto& v) { out[k] = v; }, value);
    return out;
}

std::unique_ptr<Engine> startEngine(const HostOptions& options, const RunEnvironment& env) {
    Device::Options deviceOptions;
    if (options.dataDir)
        deviceOptions.dataFolder = *options.dataDir;
    // A headless run records the URLs it would open instead of opening them.
    if (!env.live)
        deviceOptions.urlMode = UrlOpener::Mode::RecordOnly;
    deviceOptions.facts = factsFor(options, env);
    const float dpi = deviceOptions.facts->dpi();
    auto engine = std::make_unique<Engine>(
        Engine::Config{.seed = options.seed,
                       .device = std::make_unique<Device>(std::move(deviceOptions)),
                       .audio = AudioSystem::open({.headless = !env.live}),
                       .screenWidth = env.screenWidth,
                       .screenHeight = env.screenHeight,
                       .dpi = dpi});
    engine->adoptSystem(std::make_unique<EventSystem>(*engine));
    return engine;
}

int runSimulation(const HostOptions& given, const GameSetup& setup, FrameSystem* view) {
    std::optional<ReplayPlayer> replay;
    if (given.replayPath) {
        std::string error;
        auto loaded = Replay::load(*given.replayPath, error);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        replay.emplace(std::move(*loaded), *given.replayPath);
    }
    const HostOptions options = replay ? replay->options(given) : given;
    // The script is checked whole before anything runs, so a typo never half-plays a run.
    InputScript script;
    if (options.inputPath) {
        InputScriptError err;
        auto parsed = InputScript::load(*options.inputPath, err);
        if (!parsed) {
            std::fprintf(stderr, "%s:%d: %s\n", options.inputPath->c_str(), err.line,
                         err.message.c_str());
            return 2;
        }
        script = std::move(*parsed);
    }

    std::optional<TraceRecorder> trace;
    if (options.tracePath) {
        trace.emplace(*options.tracePath);
        if (!trace->ok())
            return 1;
    }

    {
        auto running = startEngine(options, {.live = false,
                                             .screenWidth = options.screenWidth,
                                             .screenHeight = options.screenHeight,
                                             .displayDpi = std::nullopt});
        Engine& engine = *running;
        FrameSystemToken viewToken;
        if (view)
            viewToken = engine.addSystem(*view);
        if (setup.start)
            setup.start(engine, options);
        if (!SceneManager::loadScene(options.scene.value_or(setup.firstScene))) {
            if (setup.stop)
                setup.stop();
            return 2;
        }

        const double frame = 1.0 / options.fps;
        // Game time can stand still (time scale 0) for as long as the game wants; real time
        // bounds the run so a stuck pause cannot hang it.
        const double realLimit = options.seconds * 4 + 600;
        size_t next = 0;
        Clock& clock = engine.clock();
        auto elapsed = [&] {
            return options.unscaledSeconds ? clock.unscaledTime() : clock.time();
        };
        while (replay ? !replay->finished() : elapsed() < options.seconds - 1e-9) {
            if (replay) {
                if (!replay->step(engine))
                    break;
                continue;
            }
            if (clock.realtimeSinceStartup() > realLimit) {
                log::warn("sim stopped: game time stood still");
                break;
            }
            const double frameEnd = clock.unscaledTime() + frame + 1e-9;
            for (; next < script.events.size() && script.events[next].time <= frameEnd; ++next) {
                applyInputEvent(engine, script.events[next]);
            }
            if (setup.beforeFrame)
                setup.beforeFrame(engine, options);
            engine.frame(frame);
        }
        if (trace)
            trace->end(setup.prefsSnapshot ? setup.prefsSnapshot()
                                           : storeSnapshot(service<Device>().store()));
        if (setup.stop)
            setup.stop();
    }
    return replay && replay->diverged() ? 3 : 0;
}

void registerEngineComponents() {
    ComponentRegistry::add<MainThreadDispatcher>();
    registerPhysicsComponents();
    registerRenderComponents();
    registerAudioComponents();
}

int runHost(int argc, char** argv, const GameSetup& setup) {
    int exitCode = 0;
    auto options = parseCommandLine(argc, argv, exitCode);
    if (!options)
        return exitCode;
    registerEngineComponents();
    if (setup.registerComponents)
        setup.registerComponents();
    const int code = options->mode == "play"     ? runWindowed(*options, setup)
                     : options->mode == "shot"   ? runShot(*options, setup)
                     : options->mode == "replay" ? runReplayWindow(*options, setup)
                                                 : runSimulation(*options, setup);
    // SDL keeps per-thread state of the GL context and the audio device until it is told to
    // quit altogether.
    SDL_Quit();
    return code;
}

}  // namespace gs
