#pragma once

// For game-level fixtures: the engine started exactly as the game starts it (the host's
// `startEngine`), headless, on a temporary data folder of the test's own, with the run's
// trace events recorded.

#include "platform/app/HostServices.h"
#include "platform/engine/Engine.h"
#include "tests/platform/device/TempFolder.h"
#include "tests/support/RecordsTrace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace gs::test {

struct GameRun {
    int screenWidth = 800, screenHeight = 600;
    float dpi = 160;
    uint64_t seed = 0;
    std::optional<std::string> language = std::nullopt;
    // Where the engine's remote settings are fetched from; empty: the settings file only.
    std::string remoteSettingsUrl = {};
};

class GameHarness : protected RecordsTrace {
protected:
    // Starts a run; one still going is stopped first. The data folder stays the same, so a
    // second run reads what the first one stored, as a relaunched game does.
    void startGame(const GameRun& run = {}) {
        stopGame();
        HostOptions options;
        options.mode = "sim";
        options.seed = run.seed;
        options.dataDir = data.path().string();
        options.dpi = run.dpi;
        options.language = run.language;
        options.screenWidth = run.screenWidth;
        options.screenHeight = run.screenHeight;
        if (!run.remoteSettingsUrl.empty())
            options.remoteSettingsUrl = run.remoteSettingsUrl;
        lastRun = run;
        engine = startEngine(options, {.live = false,
                                       .screenWidth = run.screenWidth,
                                       .screenHeight = run.screenHeight,
                                       .displayDpi = std::nullopt});
    }
    // The same run again on the same data folder.
    void restartGame() { startGame(lastRun); }
    void stopGame() { engine.reset(); }

    TempFolder data;
    std::unique_ptr<Engine> engine;

private:
    GameRun lastRun;
};

}  // namespace gs::test
