/*
 * Checks that the enemy templates carry what the sight, the bullets and the dispatcher need from
 * them. The parameterised test reads each aircraft's prototype first, then puts a copy into the
 * world, lets it grow in and casts rays at its aim targets on two layers. The remaining tests
 * shoot an aircraft down with real bullets, sight the missile and wait for the effects to remove
 * themselves. Prototypes are only read here; everything that moves or is hit is an instantiated
 * copy.
 */
#include "EnemyFixture.h"
#include "platform/core/Context.h"

#include "combat/Bullet.h"
#include "combat/TagLayers.h"
#include "enemies/EnemyDispatcher.h"
#include "enemies/EnemyMissile.h"
#include "enemies/FlyEnemyBullet.h"
#include "enemies/FlyEnemyMissile.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

using namespace gs;
using namespace gs::test;

namespace {

using Type = EnemyDispatcher::EnemyPlaneType;

struct KindCase {
    const char* name;
    Type type;
    // Must equal the component's typeName() exactly, so a template carrying only the base
    // behaviour fails in the rows that name a derived one.
    std::string_view behaviour;
    // Whether the template has jiyi set; of the three kinds, the missile carrier has none.
    bool wing;
};

class AircraftTemplateTest : public EnemyTest, public ::testing::WithParamInterface<KindCase> {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        // The player gets no box here, so an approaching aircraft cannot touch it.
        makePlayer();
    }
};

// What the sight, the bullets and the dispatcher rely on in every aircraft template.
TEST_P(AircraftTemplateTest, CarriesItsKindAndAimTargetsTheSightAndBulletsCanFind) {
    const KindCase& c = GetParam();
    // The path is dereferenced directly, so a row may only name a type that has a template.
    Template t = Templates::load(*EnemyDispatcher::templatePath(c.type));
    ASSERT_TRUE(t);
    // This is the template's own object, not a copy in the world, so these checks need no frame to
    // run.
    GameObject& prototype = *t.get();
    EXPECT_EQ(prototype.layer(), Layers::nameToLayer(TagLayers::layerEnemy));
    auto* kind = prototype.getComponent<FlyEnemy>();
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->typeName(), c.behaviour);
    EXPECT_EQ(static_cast<bool>(kind->jiyi), c.wing);
    EXPECT_TRUE(kind->boomEffectTemplate);
    EXPECT_GT(kind->slowdownDis, 50) << "beyond the farthest aim offset, so every one slows down";
    ASSERT_NE(prototype.getComponent<Rigidbody>(), nullptr);
    EXPECT_FALSE(prototype.getComponent<Rigidbody>()->useGravity);

    GameObject& aircraft = *world().instantiate(t, {0, 50, 120}, Quat::euler(0, 180, 0));
    aircraft.getComponent<FlyEnemy>()->playerPlane = player;
    // Aim targets are off while the aircraft grows in, which takes about 0.35 s; before that the
    // rays below would find nothing to hit.
    runFor(0.4);
    auto zones = aircraft.getComponentsInChildren<FireRaycastTarget>();
    ASSERT_FALSE(zones.empty());
    PhysicsWorld& physics = service<PhysicsWorld>();
    for (FireRaycastTarget* zone : zones) {
        GameObject& z = zone->gameObject();
        SCOPED_TRACE(z.name());
        EXPECT_EQ(z.layer(), Layers::nameToLayer(TagLayers::layerRaycastEnemy));
        if (GameObject* wing = aircraft.getComponent<FlyEnemy>()->jiyi.get()) {
            EXPECT_FALSE(z.transform().isChildOf(wing->transform()))
                << "a zone on the wing would leave with it";
        }
        EXPECT_FALSE(zone->smokeEffectAnchor->transform().isChildOf(z.transform()))
            << "the smoke rides on the aircraft, not on the zone that goes";

        Vec3 at = z.transform().position();
        // The ray starts 30 units in front of the zone on the player's side and runs 100 along +Z,
        // so it meets the zone the way the player would see it.
        Vec3 from = at + Vec3{0, 0, -30};
        auto sight = physics.raycast(from, Vec3::forward(), 100,
                                     Layers::mask({TagLayers::layerRaycastEnemy}));
        ASSERT_TRUE(sight);
        ASSERT_TRUE(sight->gameObject);
        EXPECT_EQ(sight->gameObject->getComponent<FireRaycastTarget>(), zone)
            << "the sight finds the zone it hits";
        // The same ray on the layer bullets hit. Here the collider may sit on a child, so the zone
        // is looked up through the parents, whereas the sight expects the component on the very
        // object it hits.
        auto probe =
            physics.raycast(from, Vec3::forward(), 100, Layers::mask({TagLayers::layerEnemyHit}));
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->collider->gameObject().getComponentInParent<FireRaycastTarget>(), zone)
            << "a bullet's hit there counts against this zone";
    }
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, AircraftTemplateTest,
                         ::testing::Values(KindCase{"Engine", Type::ENGINE, "FlyEnemy", true},
                                           KindCase{"Bullet", Type::BULLET, "FlyEnemyBullet", true},
                                           KindCase{"Missile", Type::MISSILE, "FlyEnemyMissile",
                                                    false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A plain test on the parameterised fixture: it runs once and must not call GetParam().
TEST_F(AircraftTemplateTest, ThePlayersBulletsShootAnAircraftFromTheTemplatesDown) {
    FlyEnemy& enemy = spawnEnemy("EnemyPlane/FlyEnemyENGINE", {0, 50, 120});
    // No distance is below -1, so the aircraft never starts to weave and keeps coming on.
    enemy.slowdownDis = -1;
    runFor(0.4);
    Template shot = Templates::load("Combat/PlayerBullet");
    ASSERT_TRUE(shot);
    // Twenty shots are an upper limit. The status is tested before each one, so the fuselage is
    // not looked up again once the aircraft is dead.
    for (int i = 0; i < 20 && enemy.currentStatus() != FlyEnemy::status_dead; ++i) {
        Vec3 target = enemy.gameObject().findByPath("Fuselage")->transform().position();
        // At speed 100 the bullet covers the 20 units in 0.2 s, within the 0.3 s run below. The
        // position is taken anew for each shot because the aircraft moves.
        Vec3 muzzle = target + Vec3{0, 0, -20};
        GameObject* b = world().instantiate(shot, muzzle, Quat::lookRotation(target - muzzle));
        auto* bullet = b->getComponent<Bullet>();
        bullet->speed = 100;
        bullet->damage = 40;
        runFor(0.3);
    }
    EXPECT_EQ(enemy.currentStatus(), FlyEnemy::status_dead);
    EXPECT_EQ(deadReports.size(), 1u);
    // One zone shot away gives one smoke trail and one zone blast, and the death it causes gives
    // one explosion, however many bullets it took.
    EXPECT_EQ(spawnsOf("Combat/Effects/Smoke").size(), 1u);
    EXPECT_EQ(spawnsOf("EnemyPlane/Effects/ZoneBlast").size(), 1u);
    EXPECT_EQ(spawnsOf("EnemyPlane/Effects/Boom").size(), 1u);
}

TEST_F(AircraftTemplateTest, TheMissileTemplateCanBeSightedHitAndTouchesThePlayer) {
    Template t = Templates::load("EnemyPlane/EnemyMissile");
    ASSERT_TRUE(t);
    GameObject& prototype = *t.get();
    EXPECT_EQ(prototype.layer(), Layers::nameToLayer(TagLayers::layerEnemyMissile));
    EXPECT_TRUE(Layers::collides(prototype.layer(), Layers::nameToLayer("Player")));
    auto* trigger = prototype.getComponent<Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);
    ASSERT_NE(prototype.getComponent<EnemyMissile>(), nullptr);

    // Neither target nor speed is set, as only the layers and colliders matter here.
    GameObject& missile = *world().instantiate(t, {0, 50, 60}, Quat::identity());
    frames(2);
    auto sight = service<PhysicsWorld>().raycast({0, 49.5f, 30}, Vec3::forward(), 100,
                                                 Layers::mask({TagLayers::layerRaycastEnemy}));
    ASSERT_TRUE(sight);
    // Unlike on the aircraft, the aim target sits on the missile's root object, so the ray must
    // return the missile itself.
    EXPECT_EQ(sight->gameObject.get(), &missile);
    EXPECT_NE(missile.getComponent<FireRaycastTarget>(), nullptr);
}

TEST_F(AircraftTemplateTest, OneShotEffectsGoOnTheirOwn) {
    for (std::string_view path : {"EnemyPlane/Effects/Boom", "EnemyPlane/Effects/ZoneBlast",
                                  "EnemyPlane/Effects/MuzzleFlash"}) {
        Template t = Templates::load(path);
        ASSERT_TRUE(t) << path;
        Ref<GameObject> effect = world().instantiate(t, {0, 0, 0}, Quat::identity());
        // Each effect has to end by itself within this time; nothing in the test destroys it.
        runFor(2.1);
        EXPECT_FALSE(effect) << path;
    }
}

}  // namespace
