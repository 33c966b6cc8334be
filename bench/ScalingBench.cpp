// How the cost of a headless air fight grows with the fight, on `gunsight sim` of GameAir with
// its enemy schedule rewritten in a mirror of the resources folder:
//
// - BM_DenseSchedule/K: every entry of the scene's stock schedule K times over, and K times as
//   many aircraft allowed in the sky at once. The counter is the fight's CPU time (the game's
//   user and system time, over the first 40 game seconds after the gate, a lost fight played
//   again as the autopilot does) per enemy-second, the sum over aircraft of the game seconds
//   each was in the fight, so a cost that grows only with the enemies stays flat from K = 1
//   to 64.
// - BM_FiveMinuteLevel: unarmed aircraft three at a time for five minutes, each shot down
//   sheds its wing; the CPU time per game second of the first and of the last minute, which a
//   steady fight keeps the same.
//
// Runs are deterministic, so a span's cost is a run stopped at its end less a run stopped at
// its start. GUNSIGHT_BIN runs another build of the game; GUNSIGHT_RESOURCES mirrors another
// resources folder.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

double childCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

fs::path sourceResources() {
    if (const char* env = std::getenv("GUNSIGHT_RESOURCES"); env && *env)
        return env;
    return GUNSIGHT_SOURCE_RESOURCES;
}

// A resources folder of links to the real one, but for a GameAir whose gate opens a dispatcher
// of the bench's own: a copy of the scene's, its fields rewritten by `edit`. The level's
// controller tunes the scene's dispatcher to the difficulty of the level, which would replace
// any schedule written there; this one it does not know, and the level is never won, so the
// fight runs for as long as the bench measures it.
template <class Edit>
bool mirrorResources(const fs::path& to, Edit edit) {
    const fs::path from = sourceResources();
    fs::remove_all(to);
    fs::create_directories(to / "scenes");
    for (const auto& e : fs::directory_iterator(from))
        if (e.path().filename() != "scenes")
            fs::create_directory_symlink(e.path(), to / e.path().filename());
    for (const auto& e : fs::directory_iterator(from / "scenes"))
        if (e.path().filename() != "GameAir.json")
            fs::create_symlink(e.path(), to / "scenes" / e.path().filename());
    std::ifstream in(from / "scenes" / "GameAir.json");
    json scene = json::parse(in, nullptr, false);
    if (scene.is_discarded() || !scene.contains("objects"))
        return false;
    json* gate = nullptr;
    std::optional<json> dispatcher;
    int lastId = 0;
    for (json& object : scene["objects"]) {
        lastId = std::max(lastId, object.value("id", 0));
        if (!object.contains("components"))
            continue;
        for (json& component : object["components"]) {
            const std::string type = component.value("type", "");
            if (type == "EnemyDispatcher")
                dispatcher = object;
            if (type == "TapToStart")
                gate = &component["fields"];
        }
    }
    if (!gate || !dispatcher)
        return false;
    json& bench = *dispatcher;
    bench["id"] = lastId + 1;
    bench["name"] = "BenchDispatcher";
    for (json& component : bench["components"])
        if (component.value("type", "") == "EnemyDispatcher")
            edit(component["fields"]);
    (*gate)["enemyDispatcher"] = {{"ref", lastId + 1}};
    scene["objects"].push_back(bench);
    std::ofstream(to / "scenes" / "GameAir.json") << scene.dump();
    return true;
}

struct Run {
    bool ok = false;
    double cpu = 0;
};

Run runSim(const fs::path& dir, double seconds, const std::string& trace) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.6f", seconds);
    const char* binary =
        std::getenv("GUNSIGHT_BIN") ? std::getenv("GUNSIGHT_BIN") : GUNSIGHT_BINARY;
    const std::string command = "GUNSIGHT_RESOURCES=\"" + (dir / "resources").string() + "\" \"" +
                                binary + "\" sim --scene GameAir --autopilot --seconds " + limit +
                                " --data-dir \"" + (dir / "data").string() + "\" --trace \"" +
                                trace + "\" > \"" + (dir / "out.log").string() + "\" 2>&1";
    fs::remove_all(dir / "data");
    const double before = childCpuSeconds();
    const int code = std::system(command.c_str());
    return {code == 0, childCpuSeconds() - before};
}

// What a run's trace tells: when the fight opened, and how long each aircraft was in it.
struct Fight {
    double gate = -1;
    // Aircraft that joined between two game times.
    int enemies(double from, double to) const {
        return static_cast<int>(std::count_if(lives.begin(), lives.end(), [&](const auto& life) {
            return life.first >= from && life.first < to;
        }));
    }
    // Enemy-seconds between two game times.
    double enemySeconds(double from, double to) const {
        double sum = 0;
        for (const auto& [start, end] : lives)
            sum += std::max(0.0, std::min(end, to) - std::max(start, from));
        return sum;
    }
    std::vector<std::pair<double, double>> lives;
};

Fight fightOf(const fs::path& trace) {
    Fight f;
    std::ifstream in(trace);
    int scenes = 0;
    double last = 0;
    // Aircraft share a name, so each ending closes the oldest open life of that name.
    std::map<std::string, std::vector<size_t>> open;
    for (std::string line; std::getline(in, line);) {
        const json j = json::parse(line, nullptr, false);
        if (j.is_discarded())
            continue;
        const std::string ev = j.value("ev", "");
        const double t = j.value("t", 0.0);
        last = std::max(last, t);
        if (ev == "scene" && ++scenes == 2)
            f.gate = t;
        const std::string name = j.value("name", "");
        if (ev == "spawn" && j.value("template", "").starts_with("EnemyPlane/FlyEnemy")) {
            open[name].push_back(f.lives.size());
            f.lives.push_back({t, -1});
        }
        if (ev == "destroy" && open.contains(name) && !open[name].empty()) {
            f.lives[open[name].front()].second = t;
            open[name].erase(open[name].begin());
        }
    }
    for (auto& life : f.lives)
        if (life.second < 0)
            life.second = last;
    return f;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

fs::path scratch(const std::string& name) {
    return fs::temp_directory_path() /
           ("gunsight-bench-scaling-" + name + "-" + std::to_string(::getpid()));
}

void BM_DenseSchedule(benchmark::State& state) {
    // Game seconds of fight measured after the gate.
    constexpr double kFight = 40;
    const int k = static_cast<int>(state.range(0));
    const fs::path dir = scratch("dense" + std::to_string(k));
    const bool edited = mirrorResources(dir / "resources", [k](json& fields) {
        json dense = json::array();
        for (const json& entry : fields["config"])
            for (int i = 0; i < k; ++i)
                dense.push_back(entry);
        fields["config"] = dense;
        fields["maxPlaneCount"] = fields.value("maxPlaneCount", 3) * k;
    });
    if (!edited) {
        state.SkipWithError("no EnemyDispatcher in GameAir");
        return;
    }
    const fs::path trace = dir / "trace.jsonl";
    if (!runSim(dir, 30, trace.string()).ok) {
        state.SkipWithError("gunsight sim failed");
        return;
    }
    const double gate = fightOf(trace).gate;
    if (gate < 0) {
        state.SkipWithError("no gate in the trace");
        return;
    }
    const double end = gate + kFight;
    std::vector<double> cpus;
    for (auto _ : state) {
        const Run toGate = runSim(dir, gate, "/dev/null");
        const Run toEnd = runSim(dir, end, trace.string());
        if (!toGate.ok || !toEnd.ok) {
            state.SkipWithError("gunsight sim failed");
            break;
        }
        state.SetIterationTime(std::max(toEnd.cpu - toGate.cpu, 1e-9));
        cpus.push_back(toEnd.cpu - toGate.cpu);
    }
    const Fight f = fightOf(trace);
    fs::remove_all(dir);
    // The stock schedule's first entries all come at once, K of each: fewer means the
    // rewritten schedule did not take.
    if (f.enemies(gate, end) < 3 * k) {
        state.SkipWithError("fewer aircraft than the schedule sends");
        return;
    }
    const double cpu = median(cpus);
    const double enemySeconds = f.enemySeconds(gate, end);
    state.counters["enemies"] = f.enemies(gate, end);
    state.counters["combat_cpu_s"] = cpu;
    state.counters["enemy_s"] = enemySeconds;
    state.counters["cpu_ms_per_enemy_s"] = enemySeconds > 0 ? cpu * 1e3 / enemySeconds : 0;
}

BENCHMARK(BM_DenseSchedule)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_FiveMinuteLevel(benchmark::State& state) {
    constexpr double kLevel = 300, kMinute = 60, kSpacing = 4;
    const fs::path dir = scratch("five");
    const bool edited = mirrorResources(dir / "resources", [](json& fields) {
        json config = json::array();
        for (double t = 0; t < kLevel; t += kSpacing)
            config.push_back({{"type", "ENGINE"}, {"time", t}});
        fields["config"] = config;
        fields["maxPlaneCount"] = 3;
    });
    if (!edited) {
        state.SkipWithError("no EnemyDispatcher in GameAir");
        return;
    }
    const fs::path trace = dir / "trace.jsonl";
    if (!runSim(dir, 30, trace.string()).ok) {
        state.SkipWithError("gunsight sim failed");
        return;
    }
    const double gate = fightOf(trace).gate;
    if (gate < 0) {
        state.SkipWithError("no gate in the trace");
        return;
    }
    const double marks[] = {gate, gate + kMinute, gate + kLevel - kMinute, gate + kLevel};
    std::vector<double> first, last;
    for (auto _ : state) {
        Run runs[4];
        for (int i = 0; i < 4; ++i)
            runs[i] = runSim(dir, marks[i], i == 3 ? trace.string() : "/dev/null");
        if (!std::all_of(std::begin(runs), std::end(runs), [](const Run& r) { return r.ok; })) {
            state.SkipWithError("gunsight sim failed");
            break;
        }
        first.push_back(runs[1].cpu - runs[0].cpu);
        last.push_back(runs[3].cpu - runs[2].cpu);
        state.SetIterationTime(std::max(runs[3].cpu - runs[0].cpu, 1e-9));
    }
    const Fight f = fightOf(trace);
    fs::remove_all(dir);
    state.counters["enemies"] = f.enemies(marks[0], marks[3]);
    state.counters["first_minute_cpu_ms_per_game_s"] = median(first) * 1e3 / kMinute;
    state.counters["last_minute_cpu_ms_per_game_s"] = median(last) * 1e3 / kMinute;
    state.counters["first_minute_enemy_s"] = f.enemySeconds(marks[0], marks[1]);
    state.counters["last_minute_enemy_s"] = f.enemySeconds(marks[2], marks[3]);
}

BENCHMARK(BM_FiveMinuteLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
