// Settings store speed: 1,000 sets (each committed to the file) and 1,000 gets, reported per
// operation. Goals on this machine's disk: a get under 5 µs, a set under 1 ms.

#include "platform/device/KeyValueStore.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives a benchmark its own temporary directory and deletes it with everything in it at the end.
// Declare it before the store, as both benchmarks do, so that the store is destroyed first and the
// folder goes last.
class StoreFolder {
public:
    StoreFolder() {
        std::string pattern = (fs::temp_directory_path() / "gunsight-bench-XXXXXX").string();
        // mkdtemp() writes the chosen name over the six X's, so it needs the string's own writable
        // buffer.
        if (mkdtemp(pattern.data()))
            folder = pattern;
    }
    ~StoreFolder() {
        // The error_code overload keeps a filesystem error from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path file() const { return folder / "prefs.db"; }

private:
    fs::path folder;
};

std::vector<std::string> keys() {
    std::vector<std::string> k;
    for (int i = 0; i < 1000; ++i)
        k.push_back("key_" + std::to_string(i));
    return k;
}

void storeSet(benchmark::State& state) {
    StoreFolder folder;
    gs::KeyValueStore store(folder.file());
    auto names = keys();
    size_t i = 0;
    for (auto _ : state) {
        // With 1,000 names and 1,000 iterations on a new file, each timed set adds a key instead
        // of overwriting one.
        benchmark::DoNotOptimize(store.setInt(names[i % names.size()], static_cast<int>(i)));
        ++i;
    }
}
BENCHMARK(storeSet)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void storeGet(benchmark::State& state) {
    StoreFolder folder;
    gs::KeyValueStore store(folder.file());
    auto names = keys();
    for (size_t i = 0; i < names.size(); ++i)
        store.setInt(names[i], static_cast<int>(i));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getInt(names[i % names.size()], -1));
        ++i;
    }
}
BENCHMARK(storeGet)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
