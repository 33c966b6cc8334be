// One air-combat frame at 1280×720 on the GL backend, on whatever GL the machine has (Mesa's
// llvmpipe here, through SDL's offscreen driver): the terrain, the player's fighter, three
// enemies circling with smoke and trails, a missile, forty tracer rounds and the HUD with
// text. Each iteration is one whole frame (the engine's frame and the drawing, waited for);
// the counters give the median and 99th percentile of the frame and of its drawing, in
// milliseconds, the draw calls and triangles of a frame and the heap allocations per frame.
// The arguments are the render scale in percent and whether the red overlay of a hit on the
// player covers the screen, as it does for a moment after each hit (0: steady play, as the
// game shows most of the time). Goal: 60 fps, the drawing under half of the 16.7 ms.
//
// BM_AirCombatPasses draws the same frame with the renderer waiting between its passes, and
// gives each pass's median time and its overdraw: the fragments it shaded per window pixel.

#include "platform/app/Window.h"
#include "platform/core/GameObject.h"
#include "platform/data/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include "AllocationCounter.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace gs;

constexpr int kWidth = 1280, kHeight = 720;
// The enemies' angular speed, radians a second.
constexpr float kCircleSpeed = 0.6f;

// Flies its object round a circle, so trails and smoke are laid as in a dogfight.
class Circler : public Behaviour {
    GS_COMPONENT(Circler)
public:
    Circler() = default;
    Circler(const Circler&) = default;
    Vec3 centre;
    float radius = 20, speed = kCircleSpeed, phase = 0;
    void onUpdate() override {
        const float a = phase + static_cast<float>(Time::time()) * speed;
        transform().setPosition(
            centre + Vec3{std::cos(a) * radius, std::sin(a * 2) * 3, std::sin(a) * radius});
        transform().setEulerAngles({0, -a * kRad2Deg, 20});
    }
};

// A tracer round: flies ahead and comes back to the gun once it is far.
class Tracer : public Behaviour {
    GS_COMPONENT(Tracer)
public:
    Tracer() = default;
    Tracer(const Tracer&) = default;
    Vec3 start;
    float travelled = 0;
    void onUpdate() override {
        // At 1/60 s a step is 2 units. fmod() keeps the remainder on the wrap, 159 + 2 giving 1
        // and not 0, so the rounds hold their spacing.
        travelled = std::fmod(travelled + static_cast<float>(Time::deltaTime()) * 120, 160);
        transform().setPosition(start + Vec3{0, 0, travelled});
    }
};

GameObject* meshObject(Engine& engine, const char* name, const char* mesh, const char* material,
                       Vec3 at, GameObject* parent = nullptr) {
    GameObject* o = engine.world().createObject(name, parent);
    o->transform().setLocalPosition(at);
    auto* filter = o->addComponent<MeshFilter>();
    filter->setMesh(Assets::load<Mesh>(mesh).ptr);
    o->addComponent<MeshRenderer>()->setMaterials({Assets::load<Material>(material)});
    return o;
}

// Emits 30 particles a second that live 2.5 seconds, so about 75 are alive once the emitter has
// run that long. The component is returned so a caller can change its settings.
ParticleSystem* smoke(GameObject* on) {
    auto* ps = on->addComponent<ParticleSystem>();
    // World space leaves the particles where they were emitted while the object flies on; in local
    // space the smoke would turn with it.
    ps->simulationSpace = ParticleSystem::SimulationSpace::World;
    ps->startLifetime = 2.5f;
    ps->startSpeed = 1.5f;
    ps->startSize = 1.5f;
    ps->startColor = {0.3f, 0.3f, 0.3f, 0.8f};
    ps->rateOverTime = 30;
    ps->sizeOverLifetime = {0.6f, 2.5f};
    ps->colorOverLifetime = {{1, 1, 1, 1}, {1, 1, 1, 0}};
    return ps;
}

// Anchor and pivot are the same point, so `at` is the offset of the graphic's corner from the same
// corner of the parent: anchor {0, 1} with {24, -24} lies 24 units in from the top left.
template <class G = Image>
G* hudGraphic(Engine& engine, GameObject* parent, Vec2 anchor, Vec2 at, Vec2 size) {
    GameObject* o = engine.world().createObject("Hud", parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = anchor;
    rt->sizeDelta = size;
    rt->setAnchoredPosition(at);
    return o->template addComponent<G>();
}

void buildScene(Engine& engine, bool hitShown) {
    GameObject* sun = engine.world().createObject("Sun");
    sun->transform().setEulerAngles({50, 30, 0});
    sun->addComponent<DirectionalLight>();
    meshObject(engine, "Terrain", "Models/Terrain", "Materials/Terrain", {0, 0, 0});

    GameObject* player =
        meshObject(engine, "Player", "Models/PlayerFighter", "Materials/Painted", {0, 60, 0});
    GameObject* camObj = engine.world().createObject("Main Camera", player);
    camObj->transform().setLocalPosition({0, 2.5f, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->isMain = true;
    cam->farClipPlane = 2000;

    const char* enemies[] = {"Models/EnemyFighter", "Models/EnemyGunship", "Models/EnemyBomber"};
    for (int i = 0; i < 3; ++i) {
        GameObject* e = meshObject(engine, "Enemy", enemies[i], "Materials/Painted", {});
        auto* c = e->addComponent<Circler>();
        c->centre = {static_cast<float>(i - 1) * 25, 65, 90};
        c->phase = static_cast<float>(i) * 2.1f;
        smoke(e);
        auto* trail = e->addComponent<TrailRenderer>();
        trail->time = 1.5f;
        trail->startWidth = 0.6f;
        trail->startColor = {1, 1, 1, 0.6f};
    }
    GameObject* missile = meshObject(engine, "Missile", "Models/Missile", "Materials/Painted", {});
    auto* mc = missile->addComponent<Circler>();
    mc->centre = {0, 62, 60};
    mc->radius = 12;
    mc->speed = 1.2f;
    smoke(missile)->rateOverTime = 40;

    for (int i = 0; i < 40; ++i) {
        GameObject* b = meshObject(engine, "Bullet", "Models/Bullet", "Materials/Tracer", {});
        auto* t = b->addComponent<Tracer>();
        t->start = {i % 2 ? 1.5f : -1.5f, 60, 2};
        t->travelled = static_cast<float>(i) * 4;
    }

    GameObject* hud = engine.world().createObject("HUD");
    hud->addComponent<RectTransform>();
    hud->addComponent<Canvas>();
    auto sprite = [](const char* path) { return Assets::load<Sprite>(path); };
    Image* sight = hudGraphic(engine, hud, {0.5f, 0.5f}, {}, {64, 64});
    sight->setSprite(sprite("Combat/Sprites/sightAim"));
    Image* back = hudGraphic(engine, hud, {0, 1}, {24, -24}, {256, 32});
    back->setSprite(sprite("UI/HealthBarBack"));
    Image* fill = hudGraphic(engine, hud, {0, 1}, {24, -24}, {256, 32});
    fill->setSprite(sprite("UI/HealthBarFill"));
    fill->setType(Image::Type::Filled);
    fill->setFillAmount(0.7f);
    Image* hit = hudGraphic(engine, hud, {0, 0}, {}, {kWidth, kHeight});
    hit->setSprite(sprite("Combat/Sprites/hitEffect"));
    hit->gameObject().setActive(hitShown);
    auto* label = hudGraphic<Text>(engine, hud, {1, 1}, {-24, -24}, {400, 40});
    label->setFontSize(28);
    label->setAlignment(Text::Alignment::UpperRight);
    label->setText("Level 3 第三关");
}

// Takes a copy, since it sorts. For an even count it returns the upper of the two middle values:
// index 300 of 600.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double percentile99(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // For 600 samples the index is 594, which leaves five slower frames above it.
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// The window, the renderer and the scene, warmed up over one lap of the circling enemies: shaders
// compiled, smoke and trails grown to their steady size, and the GL driver's own code built for
// every state the measured frames show (it compiles a variant the first time it meets one, which
// would count as allocations of the frame it falls in).
struct Bench {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<Engine> engine;

    bool open(benchmark::State& state, float scale, bool hitShown) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        window = Window::open({.width = kWidth,
                               .height = kHeight,
                               .hidden = true,
                               .resizable = false,
                               .vsync = false,
                               .icon = ""},
                              error);
        if (!window) {
            state.SkipWithError(("no GL context: " + error).c_str());
            return false;
        }
        engine = std::make_unique<Engine>(
            Engine::Config{.screenWidth = kWidth, .screenHeight = kHeight});
        renderer = GlRenderer::create();
        if (!renderer) {
            state.SkipWithError("the renderer does not start");
            return false;
        }
        renderer->setRenderScale({.automatic = false, .scale = scale});
        registerRenderComponents();
        buildScene(*engine, hitShown);
        const int lap = static_cast<int>(std::ceil(2 * kPi / kCircleSpeed * 60));
        for (int i = 0; i < lap; ++i)
            frame();
        renderer->finish();
        return true;
    }

    // Steps by a fixed 1/60 s whatever the wall time, so slow and fast machines go through the
    // same motion. It does not call finish().
    void frame() {
        engine->frame(1.0 / 60);
        renderer->render(engine->world(), kWidth, kHeight);
    }

    ~Bench() {
        // Members would be destroyed only after this body, and so after SDL_Quit(). Resetting them
        // here lets the world go first, then the renderer while its GL context still exists, then
        // the window.
        engine.reset();
        renderer.reset();
        window.reset();
        SDL_Quit();
    }
};

void BM_AirCombatFrame(benchmark::State& state) {
    std::vector<double> frameMs, drawMs;
    FrameStats stats;
    long allocations = 0;
    int64_t frames = 0;
    {
        Bench bench;
        if (!bench.open(state, static_cast<float>(state.range(0)) / 100, state.range(1) != 0))
            return;
        Engine& engine = *bench.engine;
        GlRenderer& renderer = *bench.renderer;
        frameMs.reserve(state.max_iterations);
        drawMs.reserve(state.max_iterations);
        using Clock = std::chrono::steady_clock;
        const long before = allocationCount();
        for (auto _ : state) {
            const auto start = Clock::now();
            engine.frame(1.0 / 60);
            const auto drawing = Clock::now();
            renderer.render(engine.world(), kWidth, kHeight);
            renderer.finish();
            const auto end = Clock::now();
            const double frame = std::chrono::duration<double>(end - start).count();
            state.SetIterationTime(frame);
            frameMs.push_back(frame * 1000);
            drawMs.push_back(std::chrono::duration<double>(end - drawing).count() * 1000);
            stats = renderer.lastFrameStats();
            ++frames;
        }
        allocations = allocationCount() - before;
    }
    state.counters["frame_median_ms"] = median(frameMs);
    state.counters["frame_p99_ms"] = percentile99(frameMs);
    state.counters["render_median_ms"] = median(drawMs);
    state.counters["render_p99_ms"] = percentile99(drawMs);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["render_scale"] = stats.renderScale;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(frames, 1));
}

BENCHMARK(BM_AirCombatFrame)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({75, 0})
    ->Args({50, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

void BM_AirCombatPasses(benchmark::State& state) {
    std::vector<std::vector<double>> ms(kRenderPassCount), samples(kRenderPassCount);
    std::vector<int> calls(kRenderPassCount);
    double pixels = 1;
    {
        Bench bench;
        if (!bench.open(state, static_cast<float>(state.range(0)) / 100, state.range(1) != 0))
            return;
        bench.renderer->setProfiling(true);
        for (auto _ : state) {
            bench.frame();
            const FrameProfile& p = bench.renderer->lastProfile();
            pixels = std::max(1.0, static_cast<double>(p.width) * p.height);
            for (size_t i = 0; i < kRenderPassCount; ++i) {
                ms[i].push_back(p.passes[i].ms);
                samples[i].push_back(p.passes[i].samples);
                calls[i] = p.passes[i].drawCalls;
            }
        }
    }
    for (size_t i = 0; i < kRenderPassCount; ++i) {
        const std::string name = GlRenderer::passName(static_cast<RenderPass>(i));
        state.counters[name + "_ms"] = median(ms[i]);
        // Clears and the copy up to the window are not drawn through the counting shaders.
        if (const double counted = median(samples[i]); counted >= 0)
            state.counters[name + "_overdraw"] = counted / pixels;
        state.counters[name + "_calls"] = calls[i];
    }
}

BENCHMARK(BM_AirCombatPasses)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({50, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
