// One physics step of a busy air fight: 200 bullets (moving trigger bodies) among enemy hit
// zones and sight boxes, plus the frame's 1,000 ray queries. Goal: under 1 ms on one core.

#include "platform/core/Context.h"
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

namespace {

using namespace gs;

struct Fight {
    // The engine has to stay the first member: members are initialised in declaration order, and
    // the physics reference below is looked up as soon as its turn comes.
    Engine engine;
    PhysicsWorld& physics = service<PhysicsWorld>();
    std::vector<Rigidbody*> movers;
    std::vector<Vec3> rayDirections;
    int steps = 0;

    Fight() {
        // The fixed seed gives each Fight the same positions, velocities and rays, so the
        // benchmarks share one layout. An extra draw added among these would shift the values of
        // those after it.
        Random::seed(7);
        World& w = engine.world();
        for (int i = 0; i < 200; ++i) {
            GameObject* o = w.createObject("bullet");
            o->setLayer(Layers::nameToLayer("PlayerBullet"));
            o->transform().setPosition(Random::insideUnitSphere() * 40 + Vec3{0, 0, 60});
            auto* rb = o->addComponent<Rigidbody>();
            rb->useGravity = false;
            rb->setVelocity(Random::onUnitSphere() * 20);
            auto* s = o->addComponent<SphereCollider>();
            s->radius = 0.2f;
            s->isTrigger = true;
            movers.push_back(rb);
        }
        // Enemies: a body with a sight box and two hit-zone triggers each.
        for (int i = 0; i < 30; ++i) {
            GameObject* enemy = w.createObject("enemy");
            enemy->setLayer(Layers::nameToLayer("Enemy"));
            enemy->transform().setPosition(Random::insideUnitSphere() * 50 + Vec3{0, 0, 60});
            auto* rb = enemy->addComponent<Rigidbody>();
            rb->useGravity = false;
            rb->setVelocity(Random::onUnitSphere() * 7);
            movers.push_back(rb);
            enemy->addComponent<BoxCollider>()->size = {4, 1, 3};
            GameObject* sight = w.createObject("sight", enemy);
            sight->setLayer(Layers::nameToLayer("RaycastEnemy"));
            sight->addComponent<BoxCollider>()->size = {5, 2, 4};
            for (float x : {-1.5f, 1.5f}) {
                GameObject* zone = w.createObject("zone", enemy);
                zone->setLayer(Layers::nameToLayer("EnemyHit"));
                zone->transform().setLocalPosition({x, 0, 0});
                auto* b = zone->addComponent<BoxCollider>();
                b->size = {1.5f, 1, 2};
                b->isTrigger = true;
            }
        }
        // The random offset is at most 0.6 long against a forward vector of length 1, so the sum
        // cannot be zero when it is normalised, and the rays stay within about 37 degrees of
        // forward.
        for (int i = 0; i < 1000; ++i)
            rayDirections.push_back(
                (Random::insideUnitSphere() * 0.6f + Vec3::forward()).normalized());
        // Runs before the timed loops start, so first-frame work stays out of the measurements.
        engine.frame(0.02);
    }

    void step() {
        // Everything turns back now and then so the fight stays in one place.
        if (++steps % 100 == 0)
            for (Rigidbody* rb : movers)
                rb->setVelocity(rb->velocity() * -1);
        physics.step(0.02f);
    }

    int castRays() {
        const LayerMask sight = Layers::mask({"RaycastEnemy"});
        const LayerMask zones = Layers::mask({"EnemyHit"});
        const float inf = std::numeric_limits<float>::infinity();
        int hits = 0;
        // Even indices probe the hit zones and odd ones the sight boxes, 500 rays each; a ray adds
        // at most one hit.
        for (size_t i = 0; i < rayDirections.size(); ++i)
            hits += physics.raycast({0, 0, 0}, rayDirections[i], inf, i % 2 ? sight : zones)
                        .has_value();
        return hits;
    }
};

void BM_StepWith200TriggerBodiesAnd1000Rays(benchmark::State& state) {
    Fight fight;
    int hits = 0;
    for (auto _ : state) {
        fight.step();
        hits += fight.castRays();
    }
    // The hits are summed over the whole run, so dividing by the iteration count gives the average
    // per step, between 0 and 1000.
    state.counters["hitsPerStep"] =
        benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StepWith200TriggerBodiesAnd1000Rays)->Unit(benchmark::kMicrosecond);

void BM_StepWith200TriggerBodies(benchmark::State& state) {
    Fight fight;
    for (auto _ : state)
        fight.step();
}
BENCHMARK(BM_StepWith200TriggerBodies)->Unit(benchmark::kMicrosecond);

// The world is not stepped between iterations, so the same rays meet the same scene each time.
void BM_1000Rays(benchmark::State& state) {
    Fight fight;
    for (auto _ : state)
        benchmark::DoNotOptimize(fight.castRays());
}
BENCHMARK(BM_1000Rays)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
