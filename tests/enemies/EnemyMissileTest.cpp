/*
 * Flies single missiles, copied from their template, at a player's aircraft that has a collider,
 * and checks their course from coasting through lock-on to the chase, and their end by gunfire or
 * contact. Each test sets the launch data before the missile's first frame, advances game time and
 * then reads velocity, look point, sounds and the player's health. The aircraft and the missile
 * are held as references that turn empty when the object is destroyed, which is how removal is
 * observed.
 */
#include "EnemyFixture.h"

#include "enemies/EnemyMissile.h"
#include "platform/ui/Image.h"

using namespace gs;
using namespace gs::test;

namespace {

constexpr std::string_view kMissile = "EnemyPlane/EnemyMissile";

class EnemyMissileTest : public EnemyTest {
protected:
    void SetUp() override {
        // The base set-up starts the game, so it has to run before anything is put into the world.
        EnemyTest::SetUp();
        aircraft = &makePlayer({0, 50, 0}, true).gameObject();
        GameObject* overlay = world().createObject("MissileHit");
        player->missileHit = overlay->addComponent<Image>();
        // Switched off here so that an active overlay later can only come from a hit.
        overlay->setActive(false);
    }

    // A missile launched as the carrier launches it: its data set before its first frame.
    EnemyMissile& launch(Vec3 at, Vec3 forward, float startSpeed, float damage = 30) {
        Template t = Templates::load(kMissile);
        EXPECT_TRUE(t);
        GameObject* o = world().instantiate(t, at, Quat::lookRotation(forward));
        auto* m = o->getComponent<EnemyMissile>();
        m->startSpeed = startSpeed;
        m->damage = damage;
        m->target = aircraft;
        missile = o;
        return *m;
    }
    // Valid only while the missile exists, as neither the reference nor the found component is
    // checked.
    FireRaycastTarget& aimTarget() { return *missile->getComponentInChildren<FireRaycastTarget>(); }
    // Searches the world by name and not through the missile, so it still answers after the
    // missile is gone.
    GameObject* lookPoint() { return world().findByPath("EnemyMissile-LookAt"); }

    // The player's aircraft, which stays when a crash takes its behaviour off.
    Ref<GameObject> aircraft;
    Ref<GameObject> missile;
};

TEST_F(EnemyMissileTest, ShotDownWhileCoastingItGoesWithoutEverHavingALookPoint) {
    Vec3 start = player->transform().position() + Vec3{0, 10, 100};
    EnemyMissile& m = launch(start, {0, 0, -1}, 10);
    // Lock-on comes about one second after idleTime ends, so the missile is still coasting here.
    runFor(1.2);
    Rigidbody* body = missile->getComponent<Rigidbody>();
    EXPECT_TRUE(nearlyEqual(body->velocity(), Vec3{0, 0, -10}, 1e-3f)) << "coasting";
    EXPECT_NEAR(missile->transform().position().y, start.y - m.idleHeightOffset, 1e-3f)
        << "sunk in its first second";
    EXPECT_EQ(m.lookPoint(), nullptr);

    aimTarget().onAttacked(aimTarget().Hp);
    EXPECT_EQ(soundCount("Audio/missileExplod"), 1u);
    frames(1);
    EXPECT_FALSE(missile);
    // Runs on far enough that a lock-on or a second explosion outliving the missile would show up.
    runFor(5);
    EXPECT_EQ(lookPoint(), nullptr) << "the lock-on went with the missile";
    EXPECT_EQ(soundCount("Audio/missileExplod"), 1u);
    EXPECT_EQ(player->currentHP, player->HP);
}

TEST_F(EnemyMissileTest, LocksOnAfterCoastingSwingsItsAimOntoTheTargetAndThenChasesIt) {
    Vec3 start = player->transform().position() + Vec3{40, 10, 150};
    EnemyMissile& m = launch(start, {0, 0, -1}, 10);
    // This and the next run bracket the lock-on: no look point at idleTime + 0.9 s, one at
    // idleTime + 1.1 s.
    runFor(m.idleTime + 0.9);
    EXPECT_EQ(lookPoint(), nullptr);
    runFor(0.2);
    GameObject* look = lookPoint();
    ASSERT_NE(look, nullptr);
    ASSERT_EQ(look, m.lookPoint());
    EXPECT_EQ(look->transform().parent(), nullptr);
    EXPECT_NEAR(missile->getComponent<Rigidbody>()->velocity().length(), m.moveSpeed, 1e-3f);

    // The swing began up to 0.1 s ago, so a full aimTime from here takes the missile past its end,
    // when the look point changes from a free object to a child of the player.
    runFor(m.aimTime);
    EXPECT_EQ(look->transform().parent(), &player->transform()) << "it rides on the target";
    untilPhysicsStep();
    Vec3 toPlayer = (player->transform().position() - missile->transform().position()).normalized();
    EXPECT_GT(dot(missile->transform().forward(), toPlayer), 0.999f);
    EXPECT_NEAR(missile->getComponent<Rigidbody>()->velocity().length(), m.moveSpeed, 1e-3f);
}

struct HitCase {
    const char* name;
    bool playerDead;
    // Compared only when the player is alive: 30 damage must leave 70 of 100. A dead player is
    // checked against the health read just before the launch.
    float hpAfter;
};

class MissileHitTest : public EnemyMissileTest, public ::testing::WithParamInterface<HitCase> {};

// A dead player takes no damage, but still sees the overlay.
TEST_P(MissileHitTest, ContactWithThePlayersAircraftShowsTheOverlayAndRemovesTheMissile) {
    const HitCase& c = GetParam();
    if (c.playerDead)
        killPlayer();
    // Read after the kill, so that the dead case compares with what the kill left behind.
    float before = player->currentHP;
    // The box is 3 deep, reaching from -1.5 to 1.5 around the aircraft, so a missile placed at -1
    // with no speed overlaps it from the start and touches on the first physics step.
    launch(player->transform().position() + Vec3{0, 0, -1}, {0, 0, 1}, 0, 30);
    untilPhysicsStep();
    EXPECT_EQ(player->currentHP, c.playerDead ? before : c.hpAfter);
    EXPECT_TRUE(player->missileHit->gameObject().activeSelf());
    EXPECT_EQ(soundCount("Audio/missileExplod"), 1u);
    frames(1);
    EXPECT_FALSE(missile);
}

INSTANTIATE_TEST_SUITE_P(Hits, MissileHitTest,
                         ::testing::Values(HitCase{"Alive", false, 70}, HitCase{"Dead", true, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(EnemyMissileTest, OnceThePlayersAircraftHasLostItsBehaviourContactIsNoHit) {
    GameObject& wreck = *aircraft;
    wreck.removeComponent(*player);
    // The fixture's pointer would dangle after the removal, while the aircraft object and its box
    // remain as a target.
    player = nullptr;
    frames(1);
    launch(wreck.transform().position() + Vec3{0, 0, -1}, {0, 0, 1}, 0);
    runFor(0.2);
    EXPECT_TRUE(missile) << "it flies on";
    EXPECT_EQ(soundCount("Audio/missileExplod"), 0u);
}

TEST_F(EnemyMissileTest, ATargetThatGoesStopsTheChaseAndTheMissileKeepsItsLastVelocity) {
    Vec3 start = player->transform().position() + Vec3{0, 10, 100};
    EnemyMissile& m = launch(start, {0, 0, -1}, 10);
    // Adds up coasting, lock-on and swing with 0.2 s to spare, so the look point is already a
    // child of the player and is destroyed along with it.
    runFor(m.idleTime + 1.1 + m.aimTime + 0.2);
    ASSERT_EQ(m.lookPoint()->transform().parent(), &player->transform());
    Vec3 velocity = missile->getComponent<Rigidbody>()->velocity();
    world().destroy(player->gameObject());
    frames(1);
    EXPECT_EQ(m.lookPoint(), nullptr) << "the look point went with its target";
    runFor(1);
    EXPECT_TRUE(nearlyEqual(missile->getComponent<Rigidbody>()->velocity(), velocity, 1e-3f));
}

}  // namespace
