#pragma once

// The start-up wiring of a run, the same for the game, headless or in a window, and for the
// tests' harness: the engine with everything every run has around it.

#include "platform/app/Host.h"
#include "platform/engine/Engine.h"

#include <memory>
#include <optional>

namespace gs {

struct RunEnvironment {
    // A window run uses the platform's audio device and opens URLs; a headless run records
    // the URLs and plays no sound.
    bool live = false;
    int screenWidth = 1280, screenHeight = 720;
    // What the display reports; the command line's --dpi wins over it.
    std::optional<float> displayDpi;
};

// The engine of one run: the device services (settings store in the data folder, files, HTTP,
// facts with the command line's overrides), sound, the screen's size and density, and the UI
// event system that routes the pointer.
std::unique_ptr<Engine> startEngine(const HostOptions& options, const RunEnvironment& environment);

// Lets the game set up around the running engine and loads the run's first scene (the one
// asked for, else the game's own). Null when the game has started; otherwise the run's exit
// code, after the game has let go of what it set up: 2 for a scene outside the build list (a
// bad argument), 1 for a listed scene whose file does not load.
std::optional<int> startGame(Engine& engine, const HostOptions& options, const GameSetup& setup);

// Every entry of a settings store as one JSON object (the trace's last line, a replay's start).
nlohmann::json storeSnapshot(KeyValueStore& store);

}  // namespace gs
