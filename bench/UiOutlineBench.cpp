// Outline costs: a 100-character text (Latin and CJK) rebuilt from scratch with an Outline8
// and a CircleOutline on it, and with each alone, reported per rebuild with the heap
// allocations it made (goal: none once warm, the working lists coming from the pool).

#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/CircleOutline.h"
#include "ui/Outline8.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace gs;

// 100 code points, whatever their byte lengths.
std::string hundredCharacters() {
    std::string s;
    while (s.size() < 100 * 2)
        s += "Level 12 完成! Score 9999 ";
    size_t at = 0;
    for (int cps = 0; cps < 100; ++cps) {
        const unsigned char lead = static_cast<unsigned char>(s[at]);
        at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    return s.substr(0, at);
}

enum Effects { Both, Outline8Only, CircleOnly };

void BM_TextWithOutlines(benchmark::State& state) {
    Engine engine;
    Screen::setSize(1280, 720);
    GameObject* canvas = engine.world().createObject("Canvas");
    canvas->addComponent<RectTransform>();
    canvas->addComponent<Canvas>();
    GameObject* label = engine.world().createObject("Label", canvas);
    auto* rt = label->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = {1200, 200};
    auto* text = label->addComponent<Text>();
    text->setText(hundredCharacters());
    const auto effects = static_cast<Effects>(state.range(0));
    if (effects != CircleOnly)
        label->addComponent<Outline8>();
    if (effects != Outline8Only)
        label->addComponent<CircleOutline>();

    // Warm: the pool's list, the text's geometry and its index list reach their final size.
    for (int i = 0; i < 3; ++i) {
        text->setVerticesDirty();
        text->mesh();
    }
    const long before = allocationCount();
    for (auto _ : state) {
        text->setVerticesDirty();
        benchmark::DoNotOptimize(text->mesh().vertices.data());
    }
    state.counters["allocs_per_rebuild"] = benchmark::Counter(
        static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["vertices"] = static_cast<double>(text->mesh().vertexCount());
}
BENCHMARK(BM_TextWithOutlines)
    ->Arg(Both)
    ->Arg(Outline8Only)
    ->Arg(CircleOnly)
    ->ArgNames({"effects"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
