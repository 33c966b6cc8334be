// The engine loop with 1,000 active behaviours, each with a routine that waits every frame and
// a running tween: time per object per frame, and heap allocations per frame once warm.

#include "platform/engine/Engine.h"
#include "platform/time/Routine.h"
#include "platform/tween/Tween.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public gs::Behaviour {
    GS_COMPONENT(Spinner)
public:
    float angle = 0;
    float tweened = 0;
    int wakes = 0;

    void onStart() override {
        gs::startRoutine(*this, waitForever());
        gs::tweenValue(*this, 0.0f, 1.0f, 1e6f, [this](float v) { tweened = v; });
    }
    void onUpdate() override { angle += 1.0f; }

private:
    gs::Routine waitForever() {
        for (;;) {
            co_await gs::nextFrame();
            ++wakes;
        }
    }
};

void EngineLoop(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    gs::Engine engine;
    for (int i = 0; i < objects; ++i)
        gs::GameObject::create("spinner")->addComponent<Spinner>();
    // Warm up: starts, first routine waits, tween records and lists at their final size.
    for (int i = 0; i < 10; ++i)
        engine.frame(1.0 / 60);

    long allocsBefore = allocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        engine.frame(1.0 / 60);
        ++frames;
    }
    long allocs = allocationCount() - allocsBefore;
    state.counters["ns_per_object_frame"] =
        benchmark::Counter(static_cast<double>(frames) * objects,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(frames > 0 ? frames : 1);
}

}  // namespace

BENCHMARK(EngineLoop)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
