/*
 * Turns a command line into HostOptions, builds an engine from them and runs the game headless, or
 * hands the options on to the window, shot or replay-window runner. Control goes from runHost
 * through parseCommandLine to a runner chosen by mode; runSimulation then calls startEngine and
 * startGame before it steps frames. Failures travel as exit codes: 2 for input that cannot be
 * used, 1 for a run that could not start or finish properly, 3 for a replay that diverged. The
 * setup's start hook is paired with its stop hook, which has to run while the engine still exists.
 */
#include "platform/app/Host.h"

#include "platform/app/HostServices.h"
#include "platform/app/InputScript.h"
#include "platform/app/ReplayPlayer.h"
#include "platform/app/StopSignals.h"
#include "platform/app/TraceRecorder.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/AppExit.h"
#include "platform/core/Context.h"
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
#include "platform/ui/EventSystem.h"

#include <SDL2/SDL.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace gs {

namespace {

// "L,T,R,B": four finite, non-negative numbers of pixels.
std::optional<SafeAreaInsets> parseSafeArea(const std::string& text) {
    // Walks the text with `at` as the start of the current field. For "0,120,0,60" the fields
    // start at 0, 2, 6 and 8, and the last one runs to the end of the text.
    float v[4] = {};
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t end = i < 3 ? text.find(',', at) : text.size();
        // A missing comma gives npos and an empty field gives end == at, so "1,2,3" and "1,,2,3"
        // are both refused.
        if (end == std::string::npos || end == at)
            return std::nullopt;
        const std::string part = text.substr(at, end - at);
        char* stop = nullptr;
        v[i] = std::strtof(part.c_str(), &stop);
        // The number must use up its whole field. This also catches a fifth value: in "1,2,3,4,5"
        // the last field is "4,5", and strtof stops at the comma.
        if (stop != part.c_str() + part.size() || !std::isfinite(v[i]) || v[i] < 0)
            return std::nullopt;
        at = end + 1;
    }
    return SafeAreaInsets{v[0], v[1], v[2], v[3]};
}

}  // namespace

// CLI11 keeps references to the fields of `o` and to the local strings and fills them in during
// parse(), so they must stay in place until then. Checks that CLI11 cannot make precisely enough
// follow the parse, and each refusal sets exit code 2.
std::optional<HostOptions> parseCommandLine(int argc, char** argv, int& exitCode) {
    HostOptions o;
    CLI::App app{"Gunsight: arcade air combat", "gunsight"};
    // No subcommand at all is valid and leaves the mode at its default, "play".
    app.require_subcommand(0, 1);
    // The version is read before parsing, so --version shows the detected one even when
    // --app-version is given.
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
    // These are taken as text and converted after the parse, where the whole text can be checked.
    // An empty screen, safe area or render scale counts as not given.
    std::string screen;
    std::string safeArea;
    std::optional<std::string> seed;
    std::string renderScale;

    // The top-level command, sim and shot each get their own copy of these options, but all copies
    // write to the same fields.
    auto addCommon = [&](CLI::App& cmd) {
        cmd.add_option("--scene", o.scene, "start in this scene instead of the splash scene");
        cmd.add_option("--data-dir", o.dataDir, "folder for settings and files");
        cmd.add_option("--remote-settings", o.remoteSettingsUrl,
                       "fetch the remote settings from this http or https URL at start");
        cmd.add_option("--screen", screen, "screen size WxH in pixels");
        cmd.add_option("--dpi", o.dpi, "display density in dots per inch");
        cmd.add_option("--safe-area", safeArea,
                       "insets L,T,R,B in pixels that texts and controls keep clear of (a "
                       "notch, a home indicator), for the screen as it starts");
        cmd.add_option("--language", o.language, "system language, e.g. English");
        cmd.add_option("--device-model", o.deviceModel, "device model name");
        cmd.add_option("--app-version", o.appVersion, "application version");
        cmd.add_option("--seed", seed, "random seed, 0 to 18446744073709551615");
        cmd.add_option("--ads", o.ads, "ad network: none, or test for the desktop test network")
            ->check(CLI::IsMember({"none", "test"}));
        cmd.add_flag("--verbose", o.verbose,
                     "show every log line, the game's developer diagnostics too");
    };
    addCommon(app);
    CLI::App* sim = app.add_subcommand("sim", "run the game headless and deterministic");
    addCommon(*sim);
    sim->add_option("--seconds", o.seconds, "simulated game time to run");
    sim->add_option("--fps", o.fps, "frames per second")->check(CLI::Range(1, 1000));
    sim->add_option("--input", o.inputPath, "input script")->check(CLI::ExistingFile);
    sim->add_option("--trace", o.tracePath,
                    "write the run trace to this file ('-': standard output)");
    // `--autopilot` alone plays at the autopilot's own pace; `--autopilot human` at a
    // person's.
    const auto autopilotOption = [&o](CLI::App& cmd, const char* help) {
        // With expected(0, 1) the option may stand alone, which leaves the style empty. The empty
        // entry in the list lets that pass the check, and it becomes "plain" after the parse.
        return cmd.add_option("--autopilot", o.autopilotStyle, help)
            ->expected(0, 1)
            ->check(CLI::IsMember({"", "plain", "human", "novice"}));
    };
    CLI::Option* simAutopilot = autopilotOption(*sim, "play by itself (plain, human or novice)");
    sim->add_option("--replay", o.replayPath, "play this replay instead of a new game")
        ->check(CLI::ExistingFile);

    // The option is kept so that its count can tell a given --seconds from the default of 30.
    CLI::Option* playSeconds =
        app.add_option("--seconds", o.seconds, "stop after this much game time");
    app.add_option("--fps", o.fps, "target frame rate")->check(CLI::Range(1, 1000));
    app.add_flag("--stats", o.stats,
                 "print the frame rate, frame times, draw calls, render scale and start time at "
                 "the end");
    const char* scaleHelp = "draw the 3D scene at this share of full size (0.25 to 1), or 'auto'";
    app.add_option("--render-scale", renderScale, scaleHelp);
    app.add_option("--input", o.inputPath, "input script, played as the window's own events")
        ->check(CLI::ExistingFile);
    app.add_option("--trace", o.tracePath,
                   "write the run trace to this file ('-': standard output)");
    CLI::Option* playAutopilot =
        autopilotOption(app, "play by itself in the window (plain, human or novice)");

    // The subcommand itself takes only the file and --verbose. The file lands in the same field as
    // sim's --replay; the mode decides whether it plays in a window or headless.
    CLI::App* replay = app.add_subcommand("replay", "watch a recorded game in a window");
    replay->add_option("FILE", o.replayPath, "the replay")->required()->check(CLI::ExistingFile);
    replay->add_flag("--verbose", o.verbose,
                     "show every log line, the game's developer diagnostics too");

    CLI::App* shot = app.add_subcommand("shot", "render one frame of a headless run to a PNG");
    addCommon(*shot);
    shot->add_option("--seconds", o.seconds, "simulated game time of the frame");
    shot->add_option("--fps", o.fps, "frames per second")->check(CLI::Range(1, 1000));
    shot->add_option("--input", o.inputPath, "input script")->check(CLI::ExistingFile);
    CLI::Option* shotAutopilot =
        autopilotOption(*shot, "play by itself up to the frame (plain, human or novice)");
    shot->add_option("--out", o.outPath, "the PNG file to write")->required();
    shot->add_option("--render-scale", renderScale, scaleHelp);
    for (CLI::App* cmd : {sim, shot})
        cmd->add_flag("--unscaled", o.unscaledSeconds,
                      "count --seconds in unscaled time, which runs on while the game is paused");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version. exit() prints the text and returns 0 for
        // those, and a nonzero code of its own for real errors, which becomes 2 below.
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
    // A bare `gunsight` still holds 30 in `seconds`, but is untimed and so plays until the window
    // closes.
    o.timed = o.mode != "play" || playSeconds->count() > 0;
    // Counts are used because a bare --autopilot leaves no style to test for. Each command has its
    // own option object, so all three are asked.
    o.autopilot =
        simAutopilot->count() > 0 || shotAutopilot->count() > 0 || playAutopilot->count() > 0;
    if (o.autopilot && o.autopilotStyle.empty())
        o.autopilotStyle = "plain";
    auto refuse = [&](const char* message) {
        std::fprintf(stderr, "%s\n", message);
        exitCode = 2;
        return std::nullopt;
    };
    // The number checks let NaN and infinity through; a run of NaN seconds would do nothing
    // and say it succeeded.
    if (!std::isfinite(o.seconds) || o.seconds < 0)
        return refuse("--seconds: expected a finite number of seconds, 0 or more");
    // A density far outside any screen's makes every drag an enormous or a vanishing turn.
    if (o.dpi && *o.dpi != 0 && !(*o.dpi >= 10 && *o.dpi <= 10000))
        return refuse("--dpi: expected a density from 10 to 10000 dots per inch (0: unknown)");
    // Converted by hand so that the whole unsigned 64-bit range is accepted exactly and nothing
    // else is.
    if (seed) {
        // Only plain decimal digits: CLI11 turns -1, 2^64 and 1e23 alike into the largest seed.
        const char* end = seed->data() + seed->size();
        // "-1" fails at its first character, "1e23" stops after the 1 so that ptr falls short of
        // the end, and 2^64 reports out of range in ec.
        auto [ptr, ec] = std::from_chars(seed->data(), end, o.seed);
        if (seed->empty() || ec != std::errc{} || ptr != end)
            return refuse("--seed: expected a whole number from 0 to 18446744073709551615");
    }
    if (!screen.empty()) {
        std::smatch m;
        // The pattern must match the whole text, and at most five digits a side keep stoi from
        // overflowing. Zero passes the pattern, so it is refused separately: "0x720" is no screen.
        if (!std::regex_match(screen, m, std::regex(R"((\d{1,5})x(\d{1,5}))")) ||
            std::stoi(m[1]) == 0 || std::stoi(m[2]) == 0) {
            return refuse("--screen: expected WxH, for example 1280x720");
        }
        o.screenWidth = std::stoi(m[1]);
        o.screenHeight = std::stoi(m[2]);
    }
    if (!safeArea.empty()) {
        auto insets = parseSafeArea(safeArea);
        if (!insets)
            return refuse(
                "--safe-area: expected four pixel insets L,T,R,B, for example 0,120,0,60");
        o.safeArea = *insets;
    }
    if (!renderScale.empty()) {
        RenderScaleMode mode;
        if (renderScale == "auto") {
            mode.automatic = true;
            // Automatic scaling aims at the --fps value, which is final only after the parse.
            mode.targetFrameRate = o.fps;
        } else {
            char* end = nullptr;
            const float v = std::strtof(renderScale.c_str(), &end);
            // The range test is written as a negation so that NaN, for which every comparison is
            // false, is refused too. The end pointer rejects text without a number and text after
            // one, such as "0.5x".
            if (end == renderScale.c_str() || *end != '\0' || !(v >= 0.25f && v <= 1)) {
                std::fprintf(stderr, "--render-scale: expected a number from 0.25 to 1, or auto\n");
                exitCode = 2;
                return std::nullopt;
            }
            mode.scale = v;
        }
        o.renderScale = mode;
    }
    exitCode = 0;
    return o;
}

namespace {

// Device facts as the platform reports them, with the command line's overrides on top.
DeviceFacts factsFor(const HostOptions& o, const RunEnvironment& env) {
    // For the density a --dpi value wins, then the display's own, then whatever detect() found.
    // Headless simulation passes no display density, so it falls back to the last.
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
    // The size comes from the environment the game runs in, not from the options; runSimulation
    // copies the --screen size into that environment.
    f.setScreenSize({env.screenWidth, env.screenHeight});
    return f;
}

}  // namespace

nlohmann::json storeSnapshot(KeyValueStore& store) {
    // Starting from an object makes an empty store come out as {} and not as null.
    nlohmann::json out = nlohmann::json::object();
    // Visiting the variant stores each value under its own JSON type, so numbers are not turned
    // into text.
    for (const auto& [key, value] : store.entries())
        std::visit([&, k = key](const auto& v) { out[k] = v; }, value);
    return out;
}

// Builds the device first, then the engine that takes ownership of it, then what needs a running
// engine. The game itself is not started here; startGame does that.
std::unique_ptr<Engine> startEngine(const HostOptions& options, const RunEnvironment& env) {
    Device::Options deviceOptions;
    if (options.dataDir)
        deviceOptions.dataFolder = *options.dataDir;
    if (options.remoteSettingsUrl)
        deviceOptions.remoteSettingsUrl = *options.remoteSettingsUrl;
    // A headless run records the URLs it would open instead of opening them.
    if (!env.live)
        deviceOptions.urlMode = UrlOpener::Mode::RecordOnly;
    deviceOptions.facts = factsFor(options, env);
    // Read now because the device options are moved away on the next line, while the engine's
    // configuration still needs the density.
    const float dpi = deviceOptions.facts->dpi();
    auto device = std::make_unique<Device>(std::move(deviceOptions));
    // The log can be opened only once the device exists, since the device settles which data
    // folder is used.
    if (options.logFile)
        log::openFile((device->dataFolder() / "gunsight.log").string());
    auto engine =
        std::make_unique<Engine>(Engine::Config{.seed = options.seed,
                                                .device = std::move(device),
                                                .audio = AudioSystem::open({.headless = !env.live}),
                                                .screenWidth = env.screenWidth,
                                                .screenHeight = env.screenHeight,
                                                .dpi = dpi});
    engine->adoptSystem(std::make_unique<EventSystem>(*engine));
    if (options.safeArea)
        Screen::setSafeAreaInsetsOverride(*options.safeArea);
    return engine;
}

// Returns nothing when the first scene loaded, otherwise the exit code for the run.
std::optional<int> startGame(Engine& engine, const HostOptions& options, const GameSetup& setup) {
    // Runs before the scene is loaded, so the services it installs are there when the scene's
    // objects come up.
    if (setup.start)
        setup.start(engine, options);
    const std::string firstScene = options.scene.value_or(setup.firstScene);
    if (SceneManager::loadScene(firstScene))
        return std::nullopt;
    // Undoes `start` here because runSimulation returns at once on a failure code and does not
    // call stop itself.
    if (setup.stop)
        setup.stop();
    // A name outside a list that was read is the caller's mistake; a list that could not be
    // read is the build's.
    const bool listed = SceneManager::inBuildList(firstScene) || SceneManager::buildList().empty();
    // A misspelt scene with a filled build list gives 2. A listed scene that fails to load, or any
    // name when the list is empty, gives 1.
    return listed ? 1 : 2;
}

namespace {

// Lets the replayed game ask to quit without effect; the replay's own end stops the run.
struct RecordedQuit final : AppExit {
    void requestExit() override {}
};

}  // namespace

// Everything that can be refused is loaded before the engine is built. After the loop, results are
// collected while the game is alive, then the game is stopped, and only then is the exit code
// chosen.
int runSimulation(const HostOptions& given, const GameSetup& setup, FrameSystem* view,
                  RunSummary* summary) {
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
    // A replay supplies the options of the game it recorded, so the code below must read `options`
    // and not `given`.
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

    // An output that cannot be opened ends the run before any engine exists. Declared outside the
    // block below, the recorder outlives the engine.
    std::optional<TraceRecorder> trace;
    if (options.tracePath) {
        trace.emplace(*options.tracePath);
        if (!trace->ok())
            return 1;
    }

    {
        // Locals of this block go in reverse order: the quit token before the RecordedQuit it
        // refers to, the view token next and the engine last. Keep the declarations in this order.
        auto running = startEngine(options, {.live = false,
                                             .screenWidth = options.screenWidth,
                                             .screenHeight = options.screenHeight,
                                             .displayDpi = std::nullopt});
        Engine& engine = *running;
        FrameSystemToken viewToken;
        if (view)
            viewToken = engine.addSystem(*view);
        // A replay is of a window game, which offered the pause panel's Quit: the game played
        // back sees it too (the recording ends where the player quit).
        RecordedQuit recordedQuit;
        // Declared outside the condition so that the registration lasts for the whole run and not
        // just for the if.
        ServiceToken quitToken;
        if (replay)
            quitToken = engine.provide<AppExit>(recordedQuit);
        if (auto failed = startGame(engine, options, setup))
            return *failed;

        const double frame = 1.0 / options.fps;
        // Game time can stand still (time scale 0) for as long as the game wants; real time
        // bounds the run so a stuck pause cannot hang it.
        const double realLimit = options.seconds * 4 + 600;
        // Index of the first script event not yet applied. It only moves forward, so events are
        // expected in order of time.
        size_t next = 0;
        Clock& clock = engine.clock();
        auto elapsed = [&] {
            return options.unscaledSeconds ? clock.unscaledTime() : clock.time();
        };
        StopSignals signals;
        // The small tolerance absorbs rounding: at 60 fps, 30 seconds are 1800 steps of 1/60, and
        // a sum a hair under 30 would otherwise add one more frame. A replay ignores --seconds and
        // runs until its frames are used up.
        while (replay ? !replay->finished() : elapsed() < options.seconds - 1e-9) {
            // Checked between frames, so a stop request still lets the summary and the trace be
            // written below.
            if (StopSignals::received())
                break;
            if (replay) {
                // A replay drives the engine itself, so the real-time limit, the input script and
                // beforeFrame below do not apply to it.
                if (!replay->step(engine))
                    break;
                continue;
            }
            // With --seconds 30 the limit is 30 * 4 + 600 = 720 seconds on the engine's real
            // clock, not on the wall. Reaching it logs a warning but does not by itself change the
            // exit code.
            if (clock.realtimeSinceStartup() > realLimit) {
                log::warn("sim stopped: game time stood still");
                break;
            }
            // Script times are on the real clock, which runs on in the background.
            const double frameEnd = clock.realtimeSinceStartup() + frame + 1e-9;
            for (; next < script.events.size() && script.events[next].time <= frameEnd; ++next) {
                applyInputEvent(engine, script.events[next]);
            }
            // Tested after the events, since one of them may have just paused or resumed the game.
            if (engine.paused()) {
                // In the background the game does not step; only real time goes by.
                if (next == script.events.size()) {
                    log::info("sim stopped: the game stays in the background");
                    break;
                }
                // Moving the real clock on is what makes the next script event fall due while no
                // frames run.
                clock.passRealTime(frame);
                continue;
            }
            if (setup.beforeFrame)
                setup.beforeFrame(engine, options);
            engine.frame(frame);
        }
        // Read once so that the warning, the trace and the exit code agree, even if another signal
        // arrives meanwhile.
        const int stoppedBy = StopSignals::received();
        if (stoppedBy)
            log::warn("sim stopped by {}", StopSignals::name(stoppedBy));
        // Filled before the game is stopped, while the device service and the clock can still be
        // read.
        if (summary) {
            const Analytics& analytics = service<Device>().analytics();
            summary->levelsWon = analytics.reported(ProgressionStatus::Complete);
            summary->levelsLost = analytics.reported(ProgressionStatus::Fail);
            summary->gameSeconds = clock.time();
            summary->logFile = log::filePath();
        }
        // Without a trace this counts as success. The settings are captured before stop, from the
        // game's own snapshot if it offers one and otherwise from the whole store.
        bool traced =
            !trace || trace->end(setup.prefsSnapshot ? setup.prefsSnapshot()
                                                     : storeSnapshot(service<Device>().store()),
                                 stoppedBy ? StopSignals::name(stoppedBy) : "");
        // Copied so that the check below does not depend on what stop does to the world.
        const std::vector<std::string> failedLoads = engine.world().failedSceneLoads;
        if (setup.stop)
            setup.stop();
        // The order sets which failure is reported: a trace that could not be finished, then a
        // signal, then a failed scene load. Divergence of a replay counts only when none of these
        // happened.
        if (!traced)
            return 1;
        if (stoppedBy)
            return StopSignals::exitCode(stoppedBy);
        if (!failedLoads.empty()) {
            std::fprintf(stderr, "sim: scene %s did not load\n", failedLoads.front().c_str());
            return 1;
        }
    }
    return replay && replay->diverged() ? 3 : 0;
}

void registerEngineComponents() {
    ComponentRegistry::add<MainThreadDispatcher>();
    registerPhysicsComponents();
    registerRenderComponents();
    registerAudioComponents();
}

// Component types are registered before any runner starts, the engine's before the game's, because
// loading a scene relies on them.
int runHost(int argc, char** argv, const GameSetup& setup) {
    int exitCode = 0;
    auto options = parseCommandLine(argc, argv, exitCode);
    if (!options)
        return exitCode;
    log::setVerbose(options->verbose);
    registerEngineComponents();
    if (setup.registerComponents)
        setup.registerComponents();
    // Any mode not named here runs as a simulation, including sim with --replay, which plays the
    // recording without a window.
    const int code = options->mode == "play"     ? runWindowed(*options, setup)
                     : options->mode == "shot"   ? runShot(*options, setup)
                     : options->mode == "replay" ? runReplayWindow(*options, setup)
                                                 : runSimulation(*options, setup);
    // SDL keeps per-thread state of the GL context and the audio device until it is told to
    // quit altogether.
    SDL_Quit();
    // Closed last, so that lines logged while the run and SDL shut down can still reach the file.
    log::closeFile();
    return code;
}

}  // namespace gs
