// `gunsight sim` of GameAir on the autopilot, over the combat itself: from the tap on the gate
// (the scene's second load) to the outcome (the "level won" or "level lost" line), leaving out
// the start-up before it and the idle dialog after it. The runs are deterministic, so the
// combat's wall time is a run stopped at the outcome less a run stopped at the gate. Counters:
// game seconds of combat, their wall time (medians of the iterations) and the speed as a
// multiple of real time. The same figures in CPU time (the game's user and system time) are
// steadier than wall time on a shared machine. GUNSIGHT_BIN runs another build of the game.
// Goal: 1000×.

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

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// CPU seconds used by the children that have ended so far.
double childCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Run {
    double wall = -1, cpu = -1;  // seconds; negative on failure
};

// Runs `gunsight sim` to `seconds` of game time.
Run runSim(double seconds, const fs::path& dir, const std::string& trace) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.6f", seconds);
    const char* binary =
        std::getenv("GUNSIGHT_BIN") ? std::getenv("GUNSIGHT_BIN") : GUNSIGHT_BINARY;
    const std::string command = std::string("\"") + binary +
                                "\" sim --scene GameAir --autopilot --seconds " + limit +
                                " --data-dir \"" + (dir / "data").string() + "\" --trace \"" +
                                trace + "\" > \"" + (dir / "out.log").string() + "\" 2>&1";
    fs::remove_all(dir / "data");
    const double cpuBefore = childCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int code = std::system(command.c_str());
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != 0)
        return {};
    return {wall, childCpuSeconds() - cpuBefore};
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
    if (runSim(300, dir, trace.string()).wall < 0) {
        state.SkipWithError("gunsight sim failed");
        return;
    }
    const Combat c = combatOf(trace);
    if (c.gate < 0 || c.outcome <= c.gate) {
        state.SkipWithError("no gate or no outcome in the trace");
        return;
    }
    std::vector<double> walls, cpus;
    for (auto _ : state) {
        const Run toGate = runSim(c.gate, dir, "/dev/null");
        const Run toOutcome = runSim(c.outcome, dir, "/dev/null");
        if (toGate.wall < 0 || toOutcome.wall < 0) {
            state.SkipWithError("gunsight sim failed");
            break;
        }
        const double combat = toOutcome.wall - toGate.wall;
        state.SetIterationTime(std::max(combat, 1e-9));
        walls.push_back(combat);
        cpus.push_back(toOutcome.cpu - toGate.cpu);
    }
    fs::remove_all(dir);
    const double game = c.outcome - c.gate;
    const double wall = median(walls), cpu = median(cpus);
    state.counters["combat_game_s"] = game;
    state.counters["combat_wall_s"] = wall;
    state.counters["times_real_time"] = wall > 0 ? game / wall : 0;
    state.counters["combat_cpu_s"] = cpu;
    state.counters["times_real_time_cpu"] = cpu > 0 ? game / cpu : 0;
}

BENCHMARK(BM_GameAirCombat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
