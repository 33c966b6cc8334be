#include "PhysicsFixture.h"
#include "platform/core/Context.h"
#include "platform/physics/CapsuleCollider.h"

#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace gs;
using namespace gs::testing;

namespace {

class QueriesTest : public PhysicsFixture {
protected:
    std::vector<std::string> names(const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found)
            out.push_back(c->gameObject().name());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(QueriesTest, RayPassesCollidersOffTheMaskAndHitsTheClosestOnIt) {
    // Along +z: an enemy hull at 5, a hit-zone trigger at 8, the sight box of an enemy body
    // at 10, another sight box far away at 5000.
    addBox(spawn("hull", {0, 0, 5}, "Enemy"));
    addBox(spawn("zone", {0, 0, 8}, "EnemyHit"), {1, 1, 1}, true);
    GameObject& enemy = spawn("enemy", {0, 0, 10}, "Enemy");
    addBody(enemy);
    addBox(spawn("sight", {0, 0, 10}, "RaycastEnemy", &enemy));
    addBox(spawn("distant", {0, 0, 5000}, "RaycastEnemy"));
    frames(1);

    struct Case {
        const char* what;
        LayerMask mask;
        float maxDistance;
        QueryTriggers triggers;
        const char* collider;  // null: no hit
        const char* object;
        float distance;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"sight layer only", Layers::mask({"RaycastEnemy"}), inf, QueryTriggers::Collide, "sight",
         "enemy", 9.5f},
        {"every layer", kAllLayers, inf, QueryTriggers::Collide, "hull", "hull", 4.5f},
        {"triggers are hit by default", Layers::mask({"EnemyHit"}), inf, QueryTriggers::Collide,
         "zone", "zone", 7.5f},
        {"unless asked", Layers::mask({"EnemyHit", "RaycastEnemy"}), inf, QueryTriggers::Ignore,
         "sight", "enemy", 9.5f},
        {"too short", Layers::mask({"RaycastEnemy"}), 9, QueryTriggers::Collide, nullptr, nullptr,
         0},
        {"no layer", 0, inf, QueryTriggers::Collide, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        auto hit = physics.raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask, c.triggers);
        if (!c.collider) {
            EXPECT_FALSE(hit) << c.what;
            continue;
        }
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->collider->gameObject().name(), c.collider) << c.what;
        EXPECT_EQ(hit->gameObject->name(), c.object) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.what;
        EXPECT_TRUE(nearlyEqual(hit->point, {0, 0, c.distance}, 1e-3f)) << c.what;
        EXPECT_TRUE(nearlyEqual(hit->normal, {0, 0, -1}, 1e-3f)) << c.what;
    }

    // Unlimited length, with the precision of a short ray.
    auto far = physics.raycast({0, 0, 20}, Vec3::forward(), inf, Layers::mask({"RaycastEnemy"}));
    ASSERT_TRUE(far);
    EXPECT_EQ(far->collider->gameObject().name(), "distant");
    EXPECT_NEAR(far->distance, 4979.5f, 0.01f);
    EXPECT_FALSE(physics.raycast({0, 0, 20}, Vec3::zero())) << "no direction, no ray";
}

TEST_F(QueriesTest, RaysFindTheSameHitWhetherFewOrManyCollidersAreOnTheMask) {
    // Past a few dozen colliders on the mask the query walks Bullet's broadphase instead.
    for (int count : {3, 200}) {
        GameObject& scene = spawn("row", {0, 0, 0});
        for (int i = 0; i < count; ++i)
            addBox(spawn("box" + std::to_string(i), {0, 0, 6.0f + 2.0f * i}, "Ground", &scene));
        addBox(spawn("other", {0, 0, 2}, "Enemy", &scene));
        // The nearest collider on the mask is part of a moving body.
        GameObject& tank = spawn("tank", {0, 0, 4}, "Enemy", &scene);
        addBody(tank).setVelocity({0, 0, 1});
        addBox(spawn("tread", {0, 0, 4}, "Ground", &tank));
        frames(1);

        auto hit =
            physics.raycast({0, 0, -10}, Vec3::forward(), std::numeric_limits<float>::infinity(),
                            Layers::mask({"Ground"}));
        ASSERT_TRUE(hit) << count;
        EXPECT_EQ(hit->collider->gameObject().name(), "tread") << count;
        EXPECT_EQ(hit->gameObject.get(), &tank) << count;
        EXPECT_NEAR(hit->point.z, 3.52f, 1e-3f) << "the body moved 0.02 in its step; " << count;

        // Sideways across the row: only the box in the way is hit.
        auto side = physics.raycast({-5, 0, 8}, Vec3::right(), 20, Layers::mask({"Ground"}));
        ASSERT_TRUE(side) << count;
        EXPECT_EQ(side->collider->gameObject().name(), "box1") << count;
        EXPECT_NEAR(side->distance, 4.5f, 1e-3f) << count;
        EXPECT_TRUE(nearlyEqual(side->normal, {-1, 0, 0}, 1e-3f)) << count;

        engine.world().destroy(scene);
        frames(1);
    }
}

// A crowd of colliders on the mask, far more than a ray walks one by one: short rays find
// theirs among those filed near them, and must give exactly what the unlimited ray through
// Bullet's broadphase gives up to their length, across grid cubes, from inside a collider,
// and for a collider too large to file, which every ray is offered.
TEST_F(QueriesTest, ShortRaysThroughACrowdAnswerAsTheUnlimitedRayDoesUpToTheirLength) {
    GameObject& crowd = spawn("crowd", {0, 0, 0});
    uint32_t state = 12345;
    auto next = [&](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 300; ++i) {
        std::string name = "crowd";
        name += std::to_string(i);
        GameObject& o =
            spawn(std::move(name), {next(-90, 90), next(-20, 20), next(-90, 90)}, "Ground", &crowd);
        if (i % 3 == 0)
            addSphere(o, next(0.3f, 3));
        else
            addBox(o, {next(0.5f, 6), next(0.2f, 2), next(0.5f, 6)});
    }
    addBox(spawn("slab", {0, -25, 0}, "Ground", &crowd), {400, 1, 400});
    frames(1);

    const LayerMask ground = Layers::mask({"Ground"});
    int hits = 0;
    for (int r = 0; r < 400; ++r) {
        SCOPED_TRACE(r);
        const Vec3 from{next(-100, 100), next(-30, 30), next(-100, 100)};
        const Vec3 dir = Vec3{next(-1, 1), next(-1, 1), next(-1, 1)}.normalized();
        const float reach = next(1, 45);
        auto far = physics.raycast(from, dir, std::numeric_limits<float>::infinity(), ground);
        auto near = physics.raycast(from, dir, reach, ground);
        auto probed = physics.probe(from, dir, reach, ground).hitPoint();
        // Bullet's own test counts a ray that starts inside a collider as striking it at once,
        // where the exact tests do not: no reference there.
        if (far && far->distance < 1e-4f)
            continue;
        if (!far || far->distance > reach) {
            EXPECT_FALSE(near);
            EXPECT_FALSE(probed);
            continue;
        }
        ++hits;
        ASSERT_TRUE(near);
        ASSERT_TRUE(probed);
        EXPECT_EQ(near->collider.get(), far->collider.get());
        // Bullet's cast stops within a few millimetres; the exact tests are exact.
        EXPECT_NEAR(near->distance, far->distance, 1e-2f);
        EXPECT_TRUE(nearlyEqual(*probed, far->point, 1e-2f));
    }
    EXPECT_GT(hits, 40) << "enough of the rays meet something to tell";
}

TEST_F(QueriesTest, RayHitsTheNearestWhateverOrderTheCollidersCameIn) {
    // Added far to near, with a big box whose bounds the ray enters first but whose face it
    // meets behind the small one's, and a twin of the small box at the same place.
    addBox(spawn("far", {0, 0, 30}, "RaycastEnemy"));
    addBox(spawn("big", {0, 0, 12}, "RaycastEnemy"), {6, 6, 6});
    addBox(spawn("near", {0, 2, 9}, "RaycastEnemy"));
    addBox(spawn("twin", {0, 2, 9}, "RaycastEnemy"));
    frames(1);
    const LayerMask sight = Layers::mask({"RaycastEnemy"});
    auto hit = physics.raycast({0, 2, 0}, Vec3::forward(), 100, sight);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "near")
        << "of two at the same distance, the first";
    EXPECT_NEAR(hit->distance, 8.5f, 1e-3f);
    hit = physics.raycast({0, 0, 0}, Vec3::forward(), 100, sight);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "big");
    EXPECT_NEAR(hit->distance, 9, 1e-3f);
    hit = physics.raycast({0, 5, 0}, Vec3::forward(), 100, sight);
    EXPECT_FALSE(hit) << "above everything";
}

// Bullet's own convex ray test reported the first of these rays, which passes 7 m beyond the
// end of an aircraft's hull, as a hit, and the hit effect of a bullet then showed in the air.
TEST_F(QueriesTest, RaysMeetBoxesAndSpheresExactlyOrNotAtAll) {
    // Turned, so that its bounds take in rays that pass beside it. The hull's cases are given
    // in its own frame.
    const Quat turn = Quat::euler(30, 40, 50);
    GameObject& hull = spawn("hull", {0, 0, 0}, "EnemyHit");
    hull.transform().setRotation(turn);
    addBox(hull, {3.0f, 1.4f, 5.1f}, true);
    addSphere(spawn("ball", {0, 30, 0}, "EnemyHit"), 1.0f, true);
    frames(1);

    struct Case {
        const char* what;
        bool onHull;
        Vec3 from, to;              // the ray runs from one to the other
        std::optional<Vec3> point;  // where it enters, or none
        Vec3 normal;
    };
    const Case cases[] = {
        {"passing beyond the hull's end",
         true,
         {-7.5f, -2.1f, 19.9f},
         {5.4f, 0.09f, -25.5f},
         {},
         {}},
        {"head on", true, {-10, 0, 0}, {10, 0, 0}, Vec3{-1.5f, 0, 0}, {-1, 0, 0}},
        {"slanting onto the top",
         true,
         {-1, 5, 1},
         {1, -5, -1},
         Vec3{-0.14f, 0.7f, 0.14f},
         {0, 1, 0}},
        {"just under the top",
         true,
         {-10, 0.69f, 0},
         {10, 0.69f, 0},
         Vec3{-1.5f, 0.69f, 0},
         {-1, 0, 0}},
        {"just above it", true, {-10, 0.71f, 0}, {10, 0.71f, 0}, {}, {}},
        {"past a corner", true, {-3, 0, 3.5f}, {0, 0, 5.5f}, {}, {}},
        {"from inside", true, {0, 0, 0}, {10, 0, 0}, {}, {}},
        {"ending short of it", true, {-10, 0, 0}, {-1.6f, 0, 0}, {}, {}},
        {"onto a sphere off centre",
         false,
         {-10, 30.6f, 0},
         {10, 30.6f, 0},
         Vec3{-0.8f, 30.6f, 0},
         {-0.8f, 0.6f, 0}},
        {"beside a sphere", false, {-10, 31.01f, 0}, {10, 31.01f, 0}, {}, {}},
        {"from inside a sphere", false, {0, 30, 0}, {0, 40, 0}, {}, {}},
    };
    const LayerMask mask = Layers::mask({"EnemyHit"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto world = [&](Vec3 v) { return c.onHull ? turn * v : v; };
        const Vec3 from = world(c.from), to = world(c.to);
        const Vec3 dir = (to - from).normalized();
        const float length = (to - from).length();
        auto hit = physics.raycast(from, dir, length, mask);
        RayProbe probe = physics.probe(from, dir, length, mask);
        auto probed = probe.hitPoint();
        ASSERT_EQ(hit.has_value(), c.point.has_value());
        ASSERT_EQ(probed.has_value(), c.point.has_value()) << "a probe answers as the ray";
        if (!c.point)
            continue;
        EXPECT_TRUE(nearlyEqual(hit->point, world(*c.point), 1e-4f));
        EXPECT_TRUE(nearlyEqual(hit->normal, world(c.normal), 1e-4f));
        EXPECT_EQ(*probed, hit->point);
    }
}

// Casts the sight ray every frame, as the player's aircraft does.
class Sight : public Behaviour {
    GS_COMPONENT(Sight)
public:
    Sight() = default;
    Sight(const Sight&) = default;
    Ref<GameObject> target;
    std::vector<std::pair<float, bool>> seen;  // target x, ray hit it
    void onUpdate() override {
        auto hit = service<PhysicsWorld>().raycast({0, 0, 0}, Vec3::forward(),
                                                   std::numeric_limits<float>::infinity(),
                                                   Layers::mask({"RaycastEnemy"}));
        seen.emplace_back(target->transform().position().x, hit && hit->gameObject == target.get());
    }
};

TEST_F(QueriesTest, SightRayFollowsABodyMovedByTheSimulation) {
    GameObject& enemy = spawn("enemy", {-3, 0, 30}, "Enemy");
    addBody(enemy).setVelocity({10, 0, 0});
    addBox(spawn("sight", {-3, 0, 30}, "RaycastEnemy", &enemy));
    auto* sight = spawn("camera", {0, 0, 0}).addComponent<Sight>();
    sight->target = &enemy;

    frames(30);
    int hits = 0;
    for (auto [x, hit] : sight->seen) {
        if (std::fabs(std::fabs(x) - 0.5f) < 0.05f)
            continue;  // on the edge
        EXPECT_EQ(hit, std::fabs(x) < 0.5f) << "enemy at x " << x;
        hits += hit;
    }
    EXPECT_GE(hits, 4);
}

TEST_F(QueriesTest, QueriesFindABodyWhereTheSolverLeftIt) {
    // A box at rest is struck by a heavy one: the solver sends it on in the same step, past
    // the bounds it had when the step began.
    GameObject& struck = spawn("struck", {0, 0, 0});
    addBody(struck);
    addBox(struck);
    GameObject& hammer = spawn("hammer", {0, 0, -1});
    addBody(hammer).mass = 100;
    addBox(hammer);
    hammer.getComponent<Rigidbody>()->setVelocity({0, 0, 30});
    frames(1);
    const float front = struck.transform().position().z + 0.5f;
    ASSERT_GT(front, 0.6f) << "the struck box moved well beyond its old bounds";

    EXPECT_EQ(names(physics.overlapSphere({0, 0, front - 0.05f}, 0.01f, kAllLayers)),
              std::vector<std::string>{"struck"});
    // Past a few dozen colliders on the mask a ray goes by the broadphase bounds too.
    GameObject& far = spawn("far", {0, 0, 0});
    for (int i = 0; i < 100; ++i)
        addBox(spawn("post" + std::to_string(i), {50, 0, 3.0f * i}, "Default", &far));
    auto hit = physics.raycast({0, 10, front - 0.05f}, Vec3{0, -1, 0}, 20, kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "struck");
}

TEST_F(QueriesTest, CollidersFollowReparentingAndMovesOfTheObjectsAboveThem) {
    GameObject& tank = spawn("tank", {0, 0, 10}, "Enemy");
    addBody(tank);
    addBox(tank);
    GameObject& turret = spawn("turret", {5, 0, 10}, "RaycastEnemy");
    addBox(turret);
    GameObject& mount = spawn("mount", {0, 0, 10}, "Enemy", &tank);
    addBox(spawn("gun", {-5, 0, 10}, "RaycastEnemy", &mount));
    frames(1);
    const LayerMask sight = Layers::mask({"RaycastEnemy"});
    auto along = [&](Vec3 from) { return physics.raycast(from, Vec3::forward(), 50, sight); };
    Rigidbody* body = tank.getComponent<Rigidbody>();

    auto hit = along({5, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, nullptr) << "a collider of its own";
    turret.transform().setParent(&tank.transform());
    frames(1);
    hit = along({5, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, body) << "part of the tank once under it";

    // The gun's own transform stays as it was; the object between it and the body moves.
    mount.transform().setLocalPosition({0, 3, 0});
    frames(1);
    EXPECT_FALSE(along({-5, 0, 0}));
    hit = along({-5, 3, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "gun");
    EXPECT_EQ(hit->rigidbody, body);
}

TEST_F(QueriesTest, OverlapSphereFiltersEachColliderByItsLayer) {
    addBox(spawn("zoneA", {2, 0, 0}, "EnemyHit"), {1, 1, 1}, true);
    addBox(spawn("zoneFar", {6, 0, 0}, "EnemyHit"), {1, 1, 1}, true);
    addBox(spawn("hull", {0, 2, 0}, "Enemy"));
    // One body, two layers in its compound: the hatch on EnemyHit, the tank on Enemy.
    GameObject& tank = spawn("tank", {0, 0, -2.5f}, "Enemy");
    addBody(tank);
    addBox(tank);
    addBox(spawn("hatch", {0, 0.6f, -2.5f}, "EnemyHit", &tank), {0.5f, 0.2f, 0.5f});
    frames(1);

    EXPECT_EQ(names(physics.overlapSphere({0, 0, 0}, 3, Layers::mask({"EnemyHit"}))),
              (std::vector<std::string>{"hatch", "zoneA"}));
    EXPECT_EQ(names(physics.overlapSphere({0, 0, 0}, 3, Layers::mask({"Enemy"}))),
              (std::vector<std::string>{"hull", "tank"}));
    EXPECT_EQ(names(physics.overlapSphere({0, 0, 0}, 3, kAllLayers, QueryTriggers::Ignore)),
              (std::vector<std::string>{"hatch", "hull", "tank"}));
    EXPECT_EQ(names(physics.overlapSphere({0, 0, 0}, 1, kAllLayers)), std::vector<std::string>{});
    EXPECT_EQ(names(physics.overlapSphere({6, 0, 0}, 0, Layers::mask({"EnemyHit"}))),
              std::vector<std::string>{"zoneFar"})
        << "a point inside a collider overlaps it";
}

TEST_F(QueriesTest, QueriesSeeWhatCodeDidToColliders) {
    const LayerMask sightMask = Layers::mask({"RaycastEnemy"});
    frames(1);
    // A collider made this frame is found at once.
    GameObject& box = spawn("box", {0, 0, 10}, "RaycastEnemy");
    addBox(box);
    ASSERT_TRUE(physics.raycast({0, 0, 0}, Vec3::forward(), 100, sightMask));

    // Moved by code after this frame's step: found after syncTransforms, or in the next
    // frame by itself.
    box.transform().setPosition({5, 0, 10});
    physics.syncTransforms();
    EXPECT_FALSE(physics.raycast({0, 0, 0}, Vec3::forward(), 100, sightMask));
    box.transform().setPosition({0, 0, 10});
    frames(1);
    EXPECT_TRUE(physics.raycast({0, 0, 0}, Vec3::forward(), 100, sightMask));

    // With time stopped there is no step at all, and the first query of the frame catches up.
    Time::setTimeScale(0);
    box.transform().setPosition({5, 0, 10});
    engine.frame(kStep);
    ASSERT_EQ(engine.lastPhysicsSteps(), 0);
    EXPECT_FALSE(physics.raycast({0, 0, 0}, Vec3::forward(), 100, sightMask));

    // A collider switched off is gone from queries at once.
    box.transform().setPosition({0, 0, 10});
    physics.syncTransforms();
    ASSERT_TRUE(physics.raycast({0, 0, 0}, Vec3::forward(), 100, sightMask));
    box.setActive(false);
    EXPECT_FALSE(physics.raycast({0, 0, 0}, Vec3::forward(), 100, sightMask));
}

TEST_F(QueriesTest, ScaledAndOffsetCollidersTakeTheirObjectsScale) {
    GameObject& root = spawn("root", {0, 0, 0}, "Ground");
    root.transform().setLocalScale({2, 2, 2});
    auto& box = addBox(spawn("child", {0, 0, 0}, "Ground", &root));
    box.center = {0, 0, 5};  // 10 units out at scale 2
    frames(1);
    auto hit = physics.raycast({0, 0, -50}, Vec3::forward());
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, 9, 1e-3f) << "centre 10, half size 1 at scale 2";

    // Growing the object grows its collider.
    root.transform().setLocalScale({4, 4, 4});
    frames(1);
    hit = physics.raycast({0, 0, -50}, Vec3::forward());
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, 18, 1e-3f);
}

}  // namespace

namespace {

// A probe's answer, however late it is asked for, is the one a ray gave when the probe was
// cast, bit for bit; meanwhile everything it could have struck moves away or goes.
TEST_F(QueriesTest, AProbeAnswersAsTheRayDidWhenItWasCast) {
    enum class Kind { Box, TurnedBoxMissed, Sphere, ManyBoxes, Capsule, BoxOffTheLine };
    struct Case {
        const char* what;
        Kind kind;
        bool hits;
    };
    const Case cases[] = {
        {"a box ahead", Kind::Box, true},
        {"a turned box whose bounds the ray crosses but not the box", Kind::TurnedBoxMissed, false},
        {"a sphere ahead", Kind::Sphere, true},
        {"more colliders on the line than a probe keeps", Kind::ManyBoxes, true},
        {"a capsule, which a probe does not keep", Kind::Capsule, true},
        {"a box off the line", Kind::BoxOffTheLine, false},
    };
    std::vector<GameObject*> made;
    auto box = [&](Vec3 at, Quat turn) {
        GameObject& o = spawn("box", at, "EnemyHit");
        o.transform().setRotation(turn);
        addBox(o, {1, 1, 1}, true);
        made.push_back(&o);
    };
    const Vec3 origin{0, 0, 0}, direction{0, 0, 1};
    const float inf = std::numeric_limits<float>::infinity();
    const LayerMask mask = Layers::mask({"EnemyHit"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        made.clear();
        switch (c.kind) {
            case Kind::Box:
                box({0.2f, -0.1f, 6}, Quat::euler(10, 20, 30));
                break;
            case Kind::TurnedBoxMissed:
                box({0.68f, 0.68f, 6}, Quat::euler(0, 0, 45));
                break;
            case Kind::Sphere:
                made.push_back(&spawn("ball", {0.3f, 0, 9}, "EnemyHit"));
                addSphere(*made.back(), 0.7f, true);
                break;
            case Kind::ManyBoxes:
                for (float z : {12.0f, 7.0f, 9.0f})
                    box({0, 0, z}, Quat::euler(0, z, 0));
                break;
            case Kind::Capsule:
                made.push_back(&spawn("capsule", {0, 0.2f, 8}, "EnemyHit"));
                made.back()->addComponent<CapsuleCollider>()->isTrigger = true;
                break;
            case Kind::BoxOffTheLine:
                box({5, 0, 6}, {});
                break;
        }
        frames(1);
        auto ray = physics.raycast(origin, direction, inf, mask);
        ASSERT_EQ(ray.has_value(), c.hits);
        RayProbe probe = physics.probe(origin, direction, inf, mask);
        for (GameObject* o : made)
            o->transform().setPosition(o->transform().position() + Vec3{0, 40, 0});
        frames(1);
        ASSERT_FALSE(physics.raycast(origin, direction, inf, mask));
        for (GameObject* o : made)
            engine.world().destroy(*o);
        frames(1);
        auto point = probe.hitPoint();
        ASSERT_EQ(point.has_value(), c.hits);
        if (c.hits) {
            EXPECT_EQ(*point, ray->point);
        }
        EXPECT_EQ(probe.hitPoint(), point) << "asked again";
    }
}

}  // namespace
