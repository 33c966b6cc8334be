// UI rebuild and routing costs. A 100-character text (Latin and CJK) with two stacked shadows
// rebuilt from scratch, reported per rebuild with the heap allocations it made (goal: none
// once warm); a horizontal and a radial filled image; the topmost-target search over 200
// graphics in two canvases; one frame of 100 animators keying four properties each.

#include "platform/engine/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace gs;

// Every canvas gets a raycaster for the target search, though the rebuild benchmarks send it no
// query.
GameObject* makeCanvas(Engine& engine, int order) {
    GameObject* o = engine.world().createObject("Canvas");
    o->addComponent<RectTransform>();
    o->addComponent<Canvas>()->setSortingOrder(order);
    o->addComponent<GraphicRaycaster>();
    return o;
}

// Anchors and pivot at {0, 0} make `r` read as a plain rectangle measured from the parent's lower
// left corner: its min() is the position and its size() the sizeDelta.
template <class G>
G* makeGraphic(Engine& engine, GameObject* parent, Rect r) {
    GameObject* o = engine.world().createObject("Graphic", parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = r.size();
    rt->setAnchoredPosition(r.min());
    return o->addComponent<G>();
}

// Rebuilds until warm, then counts what each further rebuild allocates.
template <class G>
void rebuild(benchmark::State& state, G& g) {
    for (int i = 0; i < 3; ++i) {
        g.setVerticesDirty();
        g.mesh();
    }
    // Taken after the warm-up rebuilds, so buffers that grow to their final size on the first ones
    // are not counted.
    long before = allocationCount();
    for (auto _ : state) {
        g.setVerticesDirty();
        benchmark::DoNotOptimize(g.mesh().vertices.data());
    }
    // kAvgIterations divides the total by the iterations run. The count is read before the
    // vertexCount() line below, so that call cannot add to it.
    state.counters["allocs_per_rebuild"] = benchmark::Counter(
        static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["vertices"] = static_cast<double>(g.mesh().vertexCount());
}

void BM_TextWithTwoShadows(benchmark::State& state) {
    Engine engine;
    Screen::setSize(1280, 720);
    GameObject* canvas = makeCanvas(engine, 0);
    Text* t = makeGraphic<Text>(engine, canvas, {0, 0, 1200, 200});
    std::string s;
    while (s.size() < 100 * 2)
        s += "Level 12 完成! Score 9999 ";
    // 100 code points, whatever their byte lengths.
    size_t at = 0;
    // Steps over whole UTF-8 characters by their lead byte. The repeated text has 24 code points
    // in 28 bytes, as 完 and 成 start with 0xE5 and 0xE6 and take three each, so 100 code points end
    // at byte 4 × 28 + 4 = 116, within the 224 built above.
    for (int cps = 0; cps < 100; ++cps) {
        const unsigned char lead = static_cast<unsigned char>(s[at]);
        at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    t->setText(s.substr(0, at));
    t->gameObject().addComponent<Shadow>();
    t->gameObject().addComponent<Shadow>()->setEffectDistance({-1, 1});
    rebuild(state, *t);
}
BENCHMARK(BM_TextWithTwoShadows);

void BM_FilledImage(benchmark::State& state) {
    Engine engine;
    GameObject* canvas = makeCanvas(engine, 0);
    Image* img = makeGraphic<Image>(engine, canvas, {0, 0, 300, 40});
    img->setType(Image::Type::Filled);
    img->setFillMethod(state.range(0) ? Image::FillMethod::Radial360
                                      : Image::FillMethod::Horizontal);
    // A partial amount has to be cut out of the image: 210 of the 300 units horizontally, or 252
    // degrees of the turn radially.
    img->setFillAmount(0.7f);
    rebuild(state, *img);
}
BENCHMARK(BM_FilledImage)->Arg(0)->Arg(1)->ArgNames({"radial"});

void BM_TopmostTargetOf200Graphics(benchmark::State& state) {
    Engine engine;
    Screen::setSize(1280, 720);
    EventSystem events(engine);
    for (int c = 0; c < 2; ++c) {
        GameObject* canvas = makeCanvas(engine, c);
        // Ten columns 120 apart and ten rows 70 apart, each graphic 110×60, the same grid in both
        // canvases. The point {605, 365} lies in column 5 (600 to 710) and row 5 (350 to 410), so
        // it is over one graphic in each canvas.
        for (int i = 0; i < 100; ++i)
            makeGraphic<Image>(
                engine, canvas,
                {static_cast<float>(i % 10) * 120, static_cast<float>(i / 10) * 70, 110, 60});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(events.raycastAll({605, 365}).size());
}
BENCHMARK(BM_TopmostTargetOf200Graphics);

void BM_HundredAnimatorsOneFrame(benchmark::State& state) {
    Engine engine;
    auto controller = AnimatorController::fromJson(nlohmann::json::parse(R"({
      "states": [{"name": "Pulse", "clip": {"loop": true, "length": 1, "curves": [
        {"property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 5, 0]}]},
        {"property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.5, "value": [2, 2, 2]}, {"time": 1, "value": [1, 1, 1]}]},
        {"property": "localEulerAngles", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 360]}]},
        {"path": "Child", "property": "active", "keys": [{"time": 0, "value": true}, {"time": 0.5, "value": false}]}
      ]}}]})"));
    Asset<AnimatorController> asset;
    asset.ptr = std::make_shared<AnimatorController>(std::move(controller.value()));
    std::vector<Animator*> animators;
    for (int i = 0; i < 100; ++i) {
        GameObject* o = engine.world().createObject("Spinner");
        // The clip's last curve has the path "Child", so each spinner needs a child of that name
        // for it to act on.
        engine.world().createObject("Child", o);
        auto* a = o->addComponent<Animator>();
        a->setController(asset);
        animators.push_back(a);
    }
    // advance() is called directly, so the rest of the engine's frame is not timed. The clip loops
    // after 1 second, so 60 iterations play it once.
    for (auto _ : state)
        for (Animator* a : animators)
            a->advance(1.0 / 60);
}
BENCHMARK(BM_HundredAnimatorsOneFrame);

}  // namespace

BENCHMARK_MAIN();
