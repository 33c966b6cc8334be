// Copying a 20-object template (goal: under 50 µs), and reading one from its file text.

#include "platform/data/ComponentRegistry.h"
#include "platform/data/SceneLoader.h"
#include "platform/engine/Engine.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace gs;

namespace {

// A part of an enemy the way templates hold them: tuning numbers and references to other
// objects of the same template.
class Part : public Behaviour {
    GS_COMPONENT(Part)
public:
    float speed = 1;
    int hp = 10;
    Vec3 offset;
    std::string tag;
    Ref<GameObject> anchor;
    Ref<Part> owner;
    std::vector<Ref<GameObject>> children;

    // One visitor handles every field by name, the base class first. A name here must match the
    // key templateText() writes; hp and offset are not written there.
    void fields(FieldVisitor& v) override {
        Behaviour::fields(v);
        v.field("speed", speed);
        v.field("hp", hp);
        v.field("offset", offset);
        v.field("tag", tag);
        v.field("anchor", anchor);
        v.field("owner", owner);
        v.field("children", children);
    }
};

class Spin : public Behaviour {
    GS_COMPONENT(Spin)
public:
    float rate = 90;
    void fields(FieldVisitor& v) override {
        Behaviour::fields(v);
        v.field("rate", rate);
    }
};

constexpr int kObjects = 20;

// Root, four wings under it, three parts under each wing: 20 objects, 40 components.
std::string templateText() {
    nlohmann::json objects = nlohmann::json::array();
    int id = 0;
    // Ids count up from 1 in the order of the calls. Parent 0 means the root: it gets no parent
    // key, and its anchor falls back to 1, which is itself.
    auto add = [&](int parent, const std::string& name) {
        ++id;
        nlohmann::json o = {{"id", id}, {"name", name}, {"transform", {{"position", {id, 0, 1}}}}};
        if (parent)
            o["parent"] = parent;
        nlohmann::json fields = {{"speed", id * 0.5},
                                 {"tag", name},
                                 {"owner", {{"ref", 1}}},
                                 {"anchor", {{"ref", parent ? parent : 1}}}};
        o["components"] = {{{"type", "Part"}, {"fields", fields}},
                           {{"type", "Spin"}, {"fields", {{"rate", id}}}}};
        objects.push_back(o);
        return id;
    };
    // Must be the first call: the wings name 1 as their parent, and every owner refers to 1.
    add(0, "Enemy");
    for (int w = 0; w < 4; ++w) {
        int wing = add(1, "Wing" + std::to_string(w));
        for (int p = 0; p < 3; ++p)
            add(wing, "Part" + std::to_string(p));
    }
    // A wing and its three parts take four ids, so wing w has id 2 + 4w; 2, 6 and 10 are the first
    // three wings. The braces hold objects, not key and value pairs, so they make a JSON array.
    objects[0]["components"][0]["fields"]["children"] = {{{"ref", 2}}, {{"ref", 6}}, {{"ref", 10}}};
    return nlohmann::json{{"objects", objects}}.dump();
}

// Lets the loader find Part and Spin by the type names in the text, so it runs before any parse().
void registerBenchComponents() {
    ComponentRegistry::add<Part>();
    ComponentRegistry::add<Spin>();
}

void BM_InstantiateTemplate20(benchmark::State& state) {
    registerBenchComponents();
    Engine engine;
    World& world = engine.world();
    auto file = SceneLoader::parse(templateText(), "bench");
    if (!file || file->roots.size() != 1) {
        state.SkipWithError("template did not load");
        return;
    }
    Template t{"Bench/Enemy", Ref<GameObject>(&world.adoptTemplate(std::move(file->roots[0])))};

    std::vector<GameObject*> copies;
    // Holds a full batch, so the timed push_back() never reallocates.
    copies.reserve(256);
    for (auto _ : state) {
        copies.push_back(world.instantiate(t, {0, 0, 10}, Quat::identity()));
        // Copies are destroyed in batches of 256 with the clock stopped, which bounds the world's
        // size without charging the clean-up to instantiate().
        if (copies.size() == 256) {
            state.PauseTiming();
            for (GameObject* c : copies)
                world.destroy(*c);
            world.endOfFrame();
            copies.clear();
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = kObjects;
}
BENCHMARK(BM_InstantiateTemplate20)->Unit(benchmark::kMicrosecond);

void BM_ReadTemplateFile20(benchmark::State& state) {
    registerBenchComponents();
    Engine engine;
    std::string text = templateText();
    // The text is built once outside the loop. The result dies at the end of each pass, so its
    // destruction is part of the measured time.
    for (auto _ : state) {
        auto file = SceneLoader::parse(text, "bench");
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_ReadTemplateFile20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
