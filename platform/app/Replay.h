#pragma once

// A recorded game: how it started (seed, settings store, remote configuration, scene, screen,
// density, device facts) and, frame by frame, how long the frame took and the input events
// that landed in it. Playing the frames back with the same lengths and events gives the same
// game, since the game is deterministic in them. Digests of the world taken while recording
// tell a replay that no longer plays the same (an older version of the game) from one that
// does.
//
// The file is text: the line "gunsight-replay 1", one JSON line with the start, then one line
// a frame: the frame's length in microseconds, then its events in the input script's words,
// separated by " ; ". A line "c FRAME DIGEST" follows the frame whose world it digests.

#include "platform/app/InputScript.h"
#include "platform/render/Screen.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gs {

class World;

struct ReplayStart {
    // The game that recorded it.
    std::string gameVersion;
    uint64_t seed = 0;
    std::string scene;
    int screenWidth = 1280, screenHeight = 720;
    float dpi = 160;
    // Safe-area insets given by hand for the run, which the layout of every screen follows.
    std::optional<SafeAreaInsets> safeArea;
    std::string language, deviceModel, appVersion;
    // Every entry of the settings store, as the game found it.
    nlohmann::json prefs = nlohmann::json::object();
    // The remote configuration cache file, when there was one.
    std::optional<std::string> remoteConfig;
    // The ad network the game was bound to (`--ads`); a file without one had none.
    std::string ads = "none";
};

struct ReplayFrame {
    int64_t micros = 0;
    std::vector<InputScriptEvent> events;
    // The world's digest after this frame, on the frames that have one.
    std::optional<uint64_t> digest;

    double seconds() const { return static_cast<double>(micros) / 1e6; }
};

struct Replay {
    static constexpr std::string_view magic = "gunsight-replay";
    static constexpr int format = 1;
    // Frames between two digests.
    static constexpr int digestEvery = 60;

    ReplayStart start;
    std::vector<ReplayFrame> frames;

    // Null with a line-numbered reason in `error` (a file of another format says which).
    static std::optional<Replay> load(const std::filesystem::path& file, std::string& error);

    // A digest of the world's state: the scenes, every object's name, activity and world
    // pose, and the clock. Equal games give equal digests; a game that went another way
    // almost surely does not.
    static uint64_t digest(World& world, int64_t frame, double gameTime);

    // A frame's length as recorded: whole microseconds, so the recorded game and its replay
    // run frames of exactly the same length.
    static int64_t toMicros(double seconds);

    // The version of this build of the game.
    static std::string gameVersion();
};

}  // namespace gs
