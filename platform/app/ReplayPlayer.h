#pragma once

// Plays a replay's frames into a running engine, in a window or headless. The game starts as
// it did when it was recorded, from a data folder of its own (made from the recorded settings
// and remote configuration, and gone afterwards), so watching a replay never touches the
// player's own settings. Each recorded digest is checked; a game that goes another way stops
// with one clear line saying where and which versions were involved.

#include "platform/app/Host.h"
#include "platform/app/Replay.h"

#include <filesystem>
#include <string>

namespace gs {

class ReplayPlayer {
public:
    ReplayPlayer(Replay replay, std::string name);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // The run's options: `base` with the recorded start in place of its own (seed, scene,
    // screen, density, device facts) and the replay's data folder, made here.
    HostOptions options(const HostOptions& base);

    bool finished() const { return next >= replay.frames.size(); }
    bool diverged() const { return wentElsewhere; }
    size_t framesPlayed() const { return next; }
    size_t frameCount() const { return replay.frames.size(); }
    double nextFrameSeconds() const { return finished() ? 0 : replay.frames[next].seconds(); }

    // Plays the next frame; false (with the line logged) when the world is not the one that
    // was recorded after it.
    bool step(Engine& engine);

private:
    Replay replay;
    std::string name;
    std::filesystem::path folder;
    size_t next = 0;
    bool wentElsewhere = false;
};

}  // namespace gs
