/*
 * Plays a recorded game through an engine and stops when the world no longer matches the
 * recording. options comes first: it lays out the recorded settings and remote configuration in a
 * temporary folder and returns the host options to start the engine with. step then runs one
 * recorded frame per call. The folder goes away with the player, so the player has to last as long
 * as the run.
 */
#include "platform/app/ReplayPlayer.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/KeyValueStore.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace gs {

namespace {

std::filesystem::path freshFolder() {
    static std::atomic<int> made{0};
    // The process id keeps two running programs apart and the counter two players in one;
    // remove_all clears what an ended process with the same id left behind.
    auto dir = std::filesystem::temp_directory_path() /
               ("gunsight-replay-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The recorded game's settings store and remote configuration, in a folder of their own.
void fillFolder(const std::filesystem::path& dir, const ReplayStart& start) {
    {
        KeyValueStore store(dir / Device::storeFile);
        for (auto it = start.prefs.begin(); it != start.prefs.end(); ++it) {
            // Only whole numbers and strings are carried over; entries of other JSON types are
            // skipped.
            if (it->is_number_integer())
                store.setInt(it.key(), it->get<int>());
            else if (it->is_string())
                store.setString(it.key(), it->get<std::string>());
        }
    }
    if (start.remoteConfig) {
        std::filesystem::create_directories(dir / "data");
        std::ofstream(dir / "data" / "remote.data", std::ios::binary) << *start.remoteConfig;
    }
}

}  // namespace

ReplayPlayer::ReplayPlayer(Replay r, std::string n) : replay(std::move(r)), name(std::move(n)) {
    if (replay.start.gameVersion != Replay::gameVersion())
        log::warn(
            "replay: {} was recorded by Gunsight {}, this is Gunsight {}; it plays the same "
            "only if nothing it touches has changed",
            name, replay.start.gameVersion, Replay::gameVersion());
}

ReplayPlayer::~ReplayPlayer() {
    if (!folder.empty()) {
        // With an error code a failed removal is reported instead of thrown; an exception leaving
        // a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

HostOptions ReplayPlayer::options(const HostOptions& base) {
    const ReplayStart& s = replay.start;
    if (folder.empty()) {
        folder = freshFolder();
        fillFolder(folder, s);
    }
    HostOptions o = base;
    o.seed = s.seed;
    o.scene = s.scene;
    o.screenWidth = s.screenWidth;
    o.screenHeight = s.screenHeight;
    o.dpi = s.dpi;
    o.safeArea = s.safeArea;
    o.language = s.language;
    o.deviceModel = s.deviceModel;
    o.appVersion = s.appVersion;
    o.ads = s.ads;
    o.dataDir = folder.string();
    // The recorded events are to be the run's only input, so neither an autopilot nor a script
    // asked for in base is kept.
    o.autopilot = false;
    o.inputPath.reset();
    return o;
}

bool ReplayPlayer::step(Engine& engine) {
    // A mismatch is final: each later call returns false without running a frame, while a replay
    // played to its end keeps returning true.
    if (finished() || wentElsewhere)
        return !wentElsewhere;
    const ReplayFrame& f = replay.frames[next++];
    for (const InputScriptEvent& e : f.events)
        applyInputEvent(engine, e);
    engine.frame(f.seconds());
    if (!f.digest)
        return true;
    // next has already moved on, so this is the count from 1 that the digest lines use: the first
    // frame is 1, not 0.
    const auto frame = static_cast<int64_t>(next);
    if (Replay::digest(engine.world(), frame, engine.clock().time()) == *f.digest)
        return true;
    wentElsewhere = true;
    const std::string& by = replay.start.gameVersion;
    if (by != Replay::gameVersion())
        log::error(
            "replay: {} cannot be reproduced: the game went another way at frame {} "
            "({:.2f} s of game time). It was recorded by Gunsight {}, and this is Gunsight "
            "{}, which plays it differently; play it with the version that recorded it",
            name, frame, engine.clock().time(), by, Replay::gameVersion());
    else
        log::error(
            "replay: {} cannot be reproduced: the game went another way at frame {} "
            "({:.2f} s of game time), though this version (Gunsight {}) recorded it",
            name, frame, engine.clock().time(), by);
    return false;
}

}  // namespace gs
