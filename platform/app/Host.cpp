#include "platform/app/Host.h"

#include "platform/app/HostServices.h"
#include "platform/app/InputScript.h"
#include "platform/app/TraceRecorder.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Screen.h"
#include "platform/time/MainThreadDispatcher.h"

#include <SDL2/SDL.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <regex>

namespace gs {

std::optional<HostOptions> parseCommandLine(int argc, char** argv, int& exitCode) {
    HostOptions o;
    CLI::App app{"Gunsight: arcade air combat", "gunsight"};
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", "gunsight " + DeviceFacts::detect().appVersion());
    app.footer(
        "Without a subcommand the game plays in a window; without a display it says so and\n"
        "plays headless on the autopilot. 'gunsight sim --help' and 'gunsight shot --help' list\n"
        "their options.\n\n"
        "Settings and progress live in the per-user data folder (on Linux under\n"
        "~/.local/share, or $XDG_DATA_HOME) unless --data-dir names another.\n"
        "Resources: " +
        Resources::root().string() +
        " (the environment variable GUNSIGHT_RESOURCES names another).");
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
    sim->add_option("--trace", o.tracePath,
                    "write the run trace to this file ('-': standard output)");
    sim->add_flag("--autopilot", o.autopilot, "play by itself");

    CLI::Option* playSeconds =
        app.add_option("--seconds", o.seconds, "stop after this much game time")
            ->check(CLI::NonNegativeNumber);
    app.add_option("--fps", o.fps, "target frame rate")->check(CLI::Range(1, 1000));
    app.add_flag("--stats", o.stats, "print frame times and draw calls at the end");

    CLI::App* shot = app.add_subcommand("shot", "render one frame of a headless run to a PNG");
    addCommon(*shot);
    shot->add_option("--seconds", o.seconds, "simulated game time of the frame")
        ->check(CLI::NonNegativeNumber);
    shot->add_option("--fps", o.fps, "frames per second")->check(CLI::Range(1, 1000));
    shot->add_option("--input", o.inputPath, "input script");
    shot->add_flag("--autopilot", o.autopilot, "play by itself up to the frame");
    shot->add_option("--out", o.outPath, "the PNG file to write")->required();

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

nlohmann::json prefsOf(KeyValueStore& store) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : store.entries())
        std::visit([&, k = key](const auto& v) { out[k] = v; }, value);
    return out;
}

}  // namespace

void DeviceFrame::afterUpdate() {
    Device::current().update();
    AudioSystem::current().update(Clock::current().unscaledDeltaTime());
}

void installServices(const HostOptions& options, const RunEnvironment& env) {
    Device::Options deviceOptions;
    if (options.dataDir)
        deviceOptions.dataFolder = *options.dataDir;
    // A headless run records the URLs it would open instead of opening them.
    if (!env.live)
        deviceOptions.urlMode = UrlOpener::Mode::RecordOnly;
    deviceOptions.facts = factsFor(options, env);
    Screen::setSize(env.screenWidth, env.screenHeight);
    Screen::setDpi(deviceOptions.facts->dpi());
    Device::setCurrent(std::make_unique<Device>(std::move(deviceOptions)));
    AudioSystem::setCurrent(AudioSystem::open({.headless = !env.live}));
}

int runSimulation(const HostOptions& options, const GameSetup& setup, FrameSystem* view) {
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
        installServices(options, {.live = false,
                                  .screenWidth = options.screenWidth,
                                  .screenHeight = options.screenHeight,
                                  .displayDpi = std::nullopt});

        Engine engine(Engine::Config{options.seed});
        DeviceFrame deviceFrame;
        engine.addSystem(deviceFrame);
        if (view)
            engine.addSystem(*view);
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
        while (clock.time() < options.seconds - 1e-9) {
            if (clock.realtimeSinceStartup() > realLimit) {
                log::warn("sim stopped: game time stood still");
                break;
            }
            const double frameEnd = clock.unscaledTime() + frame + 1e-9;
            for (; next < script.events.size() && script.events[next].time <= frameEnd; ++next) {
                const InputScriptEvent& e = script.events[next];
                using Verb = InputScriptEvent::Verb;
                switch (e.verb) {
                    case Verb::Down:
                        Input::pushPointer({PointerEvent::Kind::Down, {e.x, e.y}});
                        break;
                    case Verb::Drag:
                        Input::pushPointer({PointerEvent::Kind::Drag, {e.x, e.y}});
                        break;
                    case Verb::Up:
                        Input::pushPointer({PointerEvent::Kind::Up, {e.x, e.y}});
                        break;
                    case Verb::Back:
                        Input::pressBackKey();
                        break;
                    case Verb::Click:
                        Input::pushClick(e.path);
                        break;
                    case Verb::Pause:
                        engine.setPaused(true);
                        break;
                    case Verb::Resume:
                        engine.setPaused(false);
                        break;
                    case Verb::Focus:
                        engine.setFocused(e.focused);
                        break;
                }
            }
            if (setup.beforeFrame)
                setup.beforeFrame(engine, options);
            engine.frame(frame);
        }
        if (trace)
            trace->end(setup.prefsSnapshot ? setup.prefsSnapshot()
                                           : prefsOf(Device::current().store()));
        if (setup.stop)
            setup.stop();
    }
    return 0;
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
    const int code = options->mode == "play"   ? runWindowed(*options, setup)
                     : options->mode == "shot" ? runShot(*options, setup)
                                               : runSimulation(*options, setup);
    // SDL keeps per-thread state of the GL context and the audio device until it is told to
    // quit altogether.
    SDL_Quit();
    return code;
}

}  // namespace gs
