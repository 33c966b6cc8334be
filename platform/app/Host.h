#pragma once

// The `gunsight` command: parses the command line, builds the engine and runs the game in a
// window or headless (`sim`). The game plugs in through GameSetup; the host knows nothing of it.

#include "platform/engine/Engine.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/Screen.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gs {

struct HostOptions {
    std::string mode = "play";  // play | sim | shot | replay
    std::optional<std::string> scene;
    double seconds = 30;
    // False when a window run was given no --seconds: it plays until the window closes.
    bool timed = true;
    int fps = 60;
    uint64_t seed = 0;
    std::optional<std::string> inputPath;
    std::optional<std::string> tracePath;
    std::optional<std::string> dataDir;
    // Where the remote settings are fetched from at start; none: the saved ones only.
    std::optional<std::string> remoteSettingsUrl;
    bool autopilot = false;
    // How the autopilot plays: "plain", "human" (a person's reaction, hand and aim) or
    // "novice" (a first-time player's).
    std::string autopilotStyle;
    int screenWidth = 1280, screenHeight = 720;
    std::optional<float> dpi;
    // The screen's safe-area insets in pixels, given by hand; unset, the platform's.
    std::optional<SafeAreaInsets> safeArea;
    std::optional<std::string> language, deviceModel, appVersion;
    // shot: the PNG to write.
    std::optional<std::string> outPath;
    // The ad network the game binds: "none" (the do-nothing controller) or "test" (the
    // desktop's test network).
    std::string ads = "none";
    // play: print frame rate, frame times, draw calls, the render scale and when the first
    // frame was presented, when the window closes.
    bool stats = false;
    // play and shot: the render scale, a share of full size in (0, 1], or automatic; unset,
    // the render settings decide.
    std::optional<RenderScaleMode> renderScale;
    // sim and shot: --seconds count unscaled time, so a paused game's frames can be reached.
    bool unscaledSeconds = false;
    // sim and replay: the replay to play instead of a new game.
    std::optional<std::string> replayPath;
    // Every log line on the console too, the game's developer diagnostics among them.
    bool verbose = false;
    // A game a player plays (in a window, or headless for want of a display) writes its log
    // to the data folder's gunsight.log.
    bool logFile = false;
};

// What a headless run played, for the line that ends it.
struct RunSummary {
    int levelsWon = 0, levelsLost = 0;
    double gameSeconds = 0;
    std::string logFile;
};

struct GameSetup {
    // Where a run starts when --scene does not say.
    std::string firstScene = "Splash";
    // Registers the game's component types and data-callable methods.
    std::function<void()> registerComponents;
    // Runs once the engine exists: installs services and loads the first scene.
    std::function<void(Engine&, const HostOptions&)> start;
    // Runs before the engine goes, to let go of what `start` made around it.
    std::function<void()> stop;
    // Runs every frame before it, in headless runs and in a window on the autopilot (which
    // plays through it).
    std::function<void(Engine&, const HostOptions&)> beforeFrame;
    // The persisted settings for the trace's last line.
    std::function<nlohmann::json()> prefsSnapshot;
    // Makes what draws the frames of a window or a shot, once the GL context is current.
    // Without it there is nothing to draw with: play runs headless and shot fails.
    std::function<std::unique_ptr<FrameRenderer>()> makeRenderer;
};

// Parses argv into options; nullopt with `exitCode` set when the run should stop here (help
// printed, or an error reported).
std::optional<HostOptions> parseCommandLine(int argc, char** argv, int& exitCode);

// Runs the headless, deterministic game loop; returns the process exit code. With a replay it
// plays the replay's frames instead, and returns 3 when the game does not go as recorded. `view`,
// when given, joins the engine's frame from the start (the shot's renderer); `summary`, when
// given, receives what the run played.
int runSimulation(const HostOptions& options, const GameSetup& setup, FrameSystem* view = nullptr,
                  RunSummary* summary = nullptr);

// Plays in a window in real time. Without a display it says so in one line, runs the headless
// game with the autopilot instead and ends with a line of what it played.
int runWindowed(const HostOptions& options, const GameSetup& setup);

// Plays `options.replayPath` back in a window: Space pauses, 2 and 4 play at twice and four
// times the speed, 1 at the recorded speed, Esc closes. Exit code 3 when the game does not go
// as recorded.
int runReplayWindow(const HostOptions& options, const GameSetup& setup);

// Runs the headless game to `options.seconds` and writes the frame drawn then to
// `options.outPath`, through SDL's offscreen video driver unless another one is set.
int runShot(const HostOptions& options, const GameSetup& setup);

// Registers the engine's own component types with the data registry.
void registerEngineComponents();

int runHost(int argc, char** argv, const GameSetup& setup);

}  // namespace gs
