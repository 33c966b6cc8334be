// `gunsight sim` of GameAir on the autopilot, over the combat itself: from the tap on the gate
// (the scene's second load) to the outcome (the "level won" or "level lost" line), leaving out
// the start-up before it and the idle dialog after it. The runs are deterministic, so the
// combat's wall time is a run stopped at the outcome less a run stopped at the gate. Counters:
// game seconds of combat, their wall time (medians of the iterations) and the speed as a
// multiple of real time. GUNSIGHT_BIN runs another build of the game. Goal: 1000×.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs `gunsight sim` to `seconds` of game time; wall seconds, or negative on failure.
double runSim(double seconds, const fs::path& dir, const std::string& trace) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.6f", seconds);
    const char* binary =
        std::getenv("GUNSIGHT_BIN") ? std::getenv("GUNSIGHT_BIN") : GUNSIGHT_BINARY;
    const std::string command = std::string("\"") + binary +
                                "\" sim --scene GameAir --autopilot --seconds " + limit +
                                " --data-dir \"" + (dir / "data").string() + "\" --trace \"" +
                                trace + "\" > \"" + (dir / "out.log").string() + "\" 2>&1";
    fs::remove_all(dir / "data");
    const auto start = std::chrono::steady_clock::now();
    const int code = std::system(command.c_str());
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return code == 0 ? wall : -1;
}

struct Combat {
    double gate = -1, outcome = -1;
};

// The gate and the outcome, in game seconds, from a run's trace.
Combat combatOf(const fs::path& trace) {
    Combat c;
    std::ifstream in(trace);
    int scenes = 0;
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded())
            continue;
        const std::string ev = j.value("ev", "");
        if (ev == "scene" && ++scenes == 2)
            c.gate = j.value("t", -1.0);
        if (ev == "log" && c.outcome < 0) {
            const std::string text = j.value("text", "");
            if (text.starts_with("level won") || text.starts_with("level lost"))
                c.outcome = j.value("t", -1.0);
        }
    }
    return c;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_GameAirCombat(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / ("gunsight-bench-sim-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path trace = dir / "trace.jsonl";
    if (runSim(300, dir, trace.string()) < 0) {
        state.SkipWithError("gunsight sim failed");
        return;
    }
    const Combat c = combatOf(trace);
    if (c.gate < 0 || c.outcome <= c.gate) {
        state.SkipWithError("no gate or no outcome in the trace");
        return;
    }
    std::vector<double> walls;
    for (auto _ : state) {
        const double toGate = runSim(c.gate, dir, "/dev/null");
        const double toOutcome = runSim(c.outcome, dir, "/dev/null");
        const double combat = toOutcome - toGate;
        state.SetIterationTime(std::max(combat, 1e-9));
        walls.push_back(combat);
    }
    fs::remove_all(dir);
    const double wall = median(walls);
    state.counters["combat_game_s"] = c.outcome - c.gate;
    state.counters["combat_wall_s"] = wall;
    state.counters["times_real_time"] = wall > 0 ? (c.outcome - c.gate) / wall : 0;
}

BENCHMARK(BM_GameAirCombat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
