/*
 * Follows single enemy aircraft through growing in, closing in, weaving beside the player,
 * breaking away and being shot down, and checks that an aircraft reports its exit once. The
 * aircraft steers by a separate look-point object, so its parent and position show which phase has
 * been reached. The starting distance picks the phase: from 30 units behind the player an aircraft
 * slows down on its first physics step, from 120 or 150 it has to close in first. Fields of an
 * aircraft are set right after spawning, before the frame that starts it. Shed wings, which
 * outlive their aircraft, are followed until they are removed.
 */
#include "EnemyFixture.h"

#include "enemies/FlyEnemyBullet.h"
#include "enemies/ShedWing.h"
#include "platform/physics/ConstantForce.h"
#include "platform/render/Camera.h"

using namespace gs;
using namespace gs::test;

namespace {

constexpr std::string_view kEngine = "EnemyPlane/FlyEnemyENGINE";
// Carries two aim targets, EngineLeft and EngineRight, where the plain aircraft is hit at its
// Fuselage. That makes it the one to use when a partial hit matters.
constexpr std::string_view kGunner = "EnemyPlane/FlyEnemyBULLET";
constexpr std::string_view kEnemyBullet = "Combat/EnemyBullet";

class FlyEnemyTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        makePlayer();
    }
    // Behind the player's line of flight, as the dispatcher places them.
    // A main camera that follows `target` from 10 units behind it, keeping it in the middle of
    // the view however it turns.
    Camera& watch(GameObject& target) {
        GameObject* o = world().createObject("Watcher", &target);
        o->transform().setLocalPosition({0, 0, -10});
        auto* c = o->addComponent<Camera>();
        c->isMain = true;
        return *c;
    }
    // The player flies toward -Z, so a positive offset along Z lies behind it.
    Vec3 behind(float distance) const {
        return player->transform().position() + Vec3{0, 0, distance};
    }
};

TEST_F(FlyEnemyTest, GrowsInWithItsAimTargetsOffAndClosesInUntilSlowdownDistance) {
    FlyEnemy& enemy = spawnEnemy(kEngine, behind(120));
    GameObject& zone = *enemy.gameObject().findByPath("Fuselage");
    // The first frame runs the start of the aircraft: it collects its aim targets, switches them
    // off and begins to grow from nothing.
    frames(1);
    EXPECT_EQ(enemy.transform().localScale(), Vec3::zero());
    EXPECT_FALSE(zone.activeSelf()) << "not to be aimed at or hit while it grows";
    GameObject* look = world().findByPath("FlyEnemyENGINE-look");
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look, enemy.lookPoint());
    EXPECT_EQ(look->transform().parent(), nullptr);
    // The offset lies within a circle of radius 50. Comparing squares avoids the root.
    EXPECT_LE(enemy.aimOffset().x * enemy.aimOffset().x + enemy.aimOffset().y * enemy.aimOffset().y,
              50 * 50 + 1e-3f);
    EXPECT_EQ(enemy.aimOffset().z, 0);

    runFor(0.35);
    EXPECT_EQ(enemy.transform().localScale(), Vec3::one());
    EXPECT_TRUE(zone.activeSelf());
    Rigidbody* body = enemy.gameObject().getComponent<Rigidbody>();
    EXPECT_NEAR(body->velocity().length(), enemy.flySpeed, 1e-3f);
    EXPECT_EQ(enemy.currentStatus(), FlyEnemy::status_come);

    ASSERT_TRUE(runUntil([&] { return enemy.currentStatus() == FlyEnemy::status_slowdown; }, 60));
    EXPECT_LE(distance(enemy.transform().position(), player->transform().position()),
              enemy.slowdownDis + 0.5f);
    // Slowing down takes about a second, after which the aircraft keeps pace with the player
    // instead of overtaking it.
    runFor(1.05);
    EXPECT_NEAR(enemy.currentSpeed(), player->flySpeed, 1e-4f) << "matched the player's speed";
    EXPECT_NEAR(body->velocity().length(), player->flySpeed, 1e-3f);
}

// The aircraft counts only the aim targets that are active when it starts.
TEST_F(FlyEnemyTest, AnAircraftWithoutActiveAimTargetsIsNeverShotDownAndLeavesByFlyingAway) {
    FlyEnemy& enemy = spawnEnemy(kEngine, behind(30));
    enemy.slowdownTime = 1;
    GameObject& zone = *enemy.gameObject().findByPath("Fuselage");
    // Has to come before the first frame, because the targets are collected when the aircraft
    // starts.
    zone.setActive(false);
    frames(1);
    EXPECT_EQ(enemy.aliveTargetCount(), 0u);
    runFor(0.5);
    EXPECT_FALSE(zone.activeSelf()) << "the grown aircraft switches on only what it collected";

    zone.setActive(true);
    // The damage destroys a target the aircraft never counted, so its count does not drop to zero
    // by this hit and no death follows.
    zone.getComponent<FireRaycastTarget>()->onAttacked(1000);
    frames(1);
    EXPECT_EQ(enemy.currentStatus(), FlyEnemy::status_slowdown);
    EXPECT_TRUE(deadReports.empty());

    // The aircraft is destroyed during the wait, so from here on it is watched through a Ref and
    // the plain reference is not used again.
    Ref<GameObject> aircraft(&enemy.gameObject());
    ASSERT_TRUE(runUntil([&] { return !aircraft; }, 10));
    EXPECT_EQ(deadReports.size(), 1u) << "reported once, by the dismissal";
    EXPECT_EQ(world().findByPath("FlyEnemyENGINE-look"), nullptr);
    // The explosion sound belongs to being shot down. An aircraft that flies away leaves without
    // it.
    EXPECT_EQ(soundCount("Audio/enemyExplod"), 0u);
}

TEST_F(FlyEnemyTest, DiesOnlyWhenItsLastAimTargetGoesAndARepeatedReportChangesNothing) {
    auto& enemy = spawnEnemy<FlyEnemyBullet>(kGunner, behind(150));
    // Long enough to grow in, so both targets are switched on and can be hit.
    runFor(0.5);
    ASSERT_EQ(enemy.aliveTargetCount(), 2u);
    auto* left = enemy.gameObject().findByPath("EngineLeft")->getComponent<FireRaycastTarget>();
    auto* right = enemy.gameObject().findByPath("EngineRight")->getComponent<FireRaycastTarget>();

    left->onAttacked(left->Hp);
    // The hit above has already reported this target. Handing in the same report again has to
    // leave the count at 1: counting it twice would kill the aircraft with its right engine
    // intact.
    enemy.onFireRaycastTargetDestory(*left);
    EXPECT_EQ(enemy.aliveTargetCount(), 1u);
    EXPECT_NE(enemy.currentStatus(), FlyEnemy::status_dead);
    EXPECT_TRUE(deadReports.empty());

    right->onAttacked(right->Hp);
    EXPECT_EQ(enemy.currentStatus(), FlyEnemy::status_dead);
    EXPECT_EQ(deadReports.size(), 1u);
    // The same repetition after death must not fire onDead again, since the dispatcher counts
    // aircraft out by these reports.
    enemy.onFireRaycastTargetDestory(*right);
    EXPECT_EQ(deadReports.size(), 1u);
}

TEST_F(FlyEnemyTest, ShotDownItExplodesDivesAtItsSinkingLookPointAndShedsItsWing) {
    FlyEnemy& enemy = spawnEnemy(kEngine, behind(120));
    runFor(1);
    // Taken while the wing is still part of the aircraft. It is cut loose at death and goes its
    // own way, so the Ref is what finds it afterwards.
    Ref<GameObject> wing = enemy.jiyi;
    ASSERT_TRUE(wing);
    ASSERT_EQ(wing->transform().parent(), &enemy.transform());
    Vec3 deathPoint = enemy.transform().position();
    // The camera hangs on the wing and falls with it, which keeps the wing in view. Otherwise it
    // could be removed as out of sight before the checks on its fall are done.
    Camera& watcher = watch(*wing);
    shootDown(enemy);

    EXPECT_EQ(enemy.currentStatus(), FlyEnemy::status_dead);
    EXPECT_EQ(deadReports.size(), 1u);
    auto booms = spawnsOf("EnemyPlane/Effects/Boom");
    ASSERT_EQ(booms.size(), 1u);
    EXPECT_TRUE(nearlyEqual(Vec3{booms[0]["pos"][0], booms[0]["pos"][1], booms[0]["pos"][2]},
                            deathPoint, 1e-3f));
    EXPECT_EQ(soundCount("Audio/enemyExplod"), 1u);
    GameObject* look = enemy.lookPoint();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->transform().parent(), nullptr);
    EXPECT_EQ(wing->transform().parent(), nullptr) << "the wing belongs to the scene now";
    ASSERT_NE(wing->getComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(wing->getComponent<Rigidbody>()->useGravity);
    EXPECT_EQ(wing->getComponent<ConstantForce>(), nullptr) << "the push comes 0.05 s later";

    runFor(0.1);
    auto* push = wing->getComponent<ConstantForce>();
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->force, (Vec3{0, 5, 0}));
    // Only the strength of the spin is fixed, so the length is checked and not the direction.
    EXPECT_NEAR(push->torque.length(), 5, 1e-4f);

    runFor(1.5);
    // By 1.6 s after death the speed has settled at flySpeed times dropSpeedFactor.
    EXPECT_NEAR(enemy.currentSpeed(), enemy.flySpeed * enemy.dropSpeedFactor, 1e-4f);
    Vec3 toLook = (look->transform().position() - enemy.transform().position()).normalized();
    EXPECT_GT(dot(enemy.transform().forward(), toLook), 0.99f) << "it keeps facing its look point";
    EXPECT_LT(enemy.gameObject().getComponent<Rigidbody>()->velocity().y, 0) << "diving";
    runFor(2.5);
    // About 4 s after death the look point has finished sinking. It ends at a height of -10, below
    // the aircraft, and so keeps the nose down.
    EXPECT_NEAR(look->transform().position().y, -10, 1e-3f);
    EXPECT_EQ(deadReports.size(), 1u);
    EXPECT_TRUE(wing) << "a falling wing in sight stays, however long it falls";

    // Out of sight it goes, once it has been out of view for a moment.
    watcher.transform().setParent(nullptr, true);
    // The camera has just been detached with its place in the world kept. The direction from the
    // wing to the camera points away from the wing, which puts it squarely behind the view.
    watcher.transform().setRotation(
        Quat::lookRotation(watcher.transform().position() - wing->transform().position()));
    // The two runs bracket the limit: 0.1 s short of lingerTime the wing is still there, 0.1 s
    // past it the wing is gone.
    runFor(ShedWing::lingerTime - 0.1);
    EXPECT_TRUE(wing);
    runFor(0.2);
    EXPECT_FALSE(wing) << "gone once out of sight";
}

// A wing at rest goes too, in sight or not; one that leaves the view and comes back into it
// counts its time out of sight afresh.
TEST_F(FlyEnemyTest, AShedWingAtRestOrOutOfSightForAMomentIsRemoved) {
    // Stands at the origin and looks along +Z, so a wing placed at z = 20 is in the middle of the
    // view.
    GameObject& eye = *world().createObject("Eye");
    auto* camera = eye.addComponent<Camera>();
    camera->isMain = true;
    // Gravity is off, so a wing moves only if the test gives it a velocity. The Ref turns false
    // when the wing removes itself.
    auto shed = [&](Vec3 at) {
        GameObject* o = world().createObject("Wing");
        o->transform().setPosition(at);
        o->addComponent<Rigidbody>()->useGravity = false;
        o->addComponent<ShedWing>();
        return Ref<GameObject>(o);
    };
    Ref<GameObject> resting = shed({0, 0, 20});
    runFor(ShedWing::lingerTime + 0.1);
    EXPECT_FALSE(resting) << "at rest in plain view";

    Ref<GameObject> moving = shed({0, 0, 20});
    // Any motion keeps the rule for wings at rest out of play. It drifts straight away from the
    // eye and so stays in view whenever the eye looks forward.
    moving->getComponent<Rigidbody>()->setVelocity({0, 0, 1});
    // Four looks away of 0.6 lingerTime add up to 2.4 times the limit, so the wing survives only
    // if each glance back starts the count again.
    for (int glance = 0; glance < 4; ++glance) {
        eye.transform().setRotation(Quat::lookRotation({0, 0, -1}));
        runFor(ShedWing::lingerTime * 0.6);
        eye.transform().setRotation(Quat::identity());
        runFor(0.1);
    }
    EXPECT_TRUE(moving) << "never out of sight for a whole moment";
    // One unbroken stretch past lingerTime is enough, where the longer interrupted total was not.
    eye.transform().setRotation(Quat::lookRotation({0, 0, -1}));
    runFor(ShedWing::lingerTime + 0.1);
    EXPECT_FALSE(moving);
}

struct ExitCase {
    const char* name;
    // When the aircraft is shot down, in seconds after its creation; negative: never.
    double shootAt;
    // Whether there is ground below to crash into.
    bool ground;
    // When it is gone, in seconds after its creation.
    double goneFrom;
    // The window is narrow where a timer removes the aircraft and wide where the moment depends on
    // how it falls.
    double goneBy;
};

class FlyEnemyExitTest : public FlyEnemyTest, public ::testing::WithParamInterface<ExitCase> {};

// However an aircraft leaves, the dispatcher hears of it exactly once.
TEST_P(FlyEnemyExitTest, ReportsItsExitExactlyOnce) {
    const ExitCase& c = GetParam();
    if (c.ground) {
        GameObject* ground = world().createObject("Ground");
        ground->setLayer(Layers::nameToLayer("Ground"));
        // The box is 1 high, so its top lies at 35.5, which is 14.5 below the player's height of
        // 50.
        ground->transform().setPosition({0, 35, 0});
        ground->addComponent<BoxCollider>()->size = {4000, 1, 4000};
    }
    // Starting 30 behind, it weaves almost at once, and with slowdownTime at 1 it breaks away
    // about 1 s after creation. A hit at 2 s therefore comes after the dismissal was scheduled, a
    // hit at 0.5 s before it.
    FlyEnemy& enemy = spawnEnemy(kEngine, behind(30));
    enemy.slowdownTime = 1;
    Ref<GameObject> aircraft(&enemy.gameObject());
    double created = now();
    if (c.shootAt >= 0) {
        runFor(c.shootAt);
        shootDown(enemy);
        EXPECT_EQ(deadReports.size(), 1u) << "reported at death, before the fall";
    }
    // Waits a second longer than allowed, so an aircraft that leaves slightly late fails on the
    // measured time below and not on a bare timeout.
    ASSERT_TRUE(runUntil([&] { return !aircraft; }, c.goneBy + 1));
    EXPECT_GE(now() - created, c.goneFrom);
    EXPECT_LE(now() - created, c.goneBy);
    // Gives a late second report the time to show up.
    runFor(1);
    EXPECT_EQ(deadReports.size(), 1u);
    EXPECT_EQ(world().findByPath("FlyEnemyENGINE-look"), nullptr) << "the look point goes with it";
}

// The break-away comes about 1 s after creation, the dismissal 3 s after it; shot down while
// weaving, the aircraft never breaks away and only the ground removes it.
INSTANTIATE_TEST_SUITE_P(
    Exits, FlyEnemyExitTest,
    ::testing::Values(ExitCase{"FlownAway", -1, false, 3.95, 4.15},
                      ExitCase{"ShotDownWhileBreakingAway", 2, false, 3.95, 4.15},
                      ExitCase{"ShotDownWhileWeavingThenCrashed", 0.5, true, 0.5, 8}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(FlyEnemyTest, ComingWithinSlowdownDistanceDuringTheInitialTurnSkipsOnAimedPlayer) {
    auto& enemy = spawnEnemy<FlyEnemyBullet>(kGunner, behind(30));
    // The premise of the test: the aircraft has to start inside its slowdown distance.
    ASSERT_LT(30, enemy.slowdownDis);
    // The distance is checked in the physics step, and a rendered frame may run without one, so a
    // fixed number of frames would not do.
    untilPhysicsStep();
    EXPECT_EQ(enemy.currentStatus(), FlyEnemy::status_slowdown) << "on its first physics step";
    GameObject* look = enemy.lookPoint();
    // Slowing down puts the look point on the player straight away, without waiting for the
    // initial turn to end.
    EXPECT_EQ(look->transform().parent(), &player->transform());
    EXPECT_TRUE(nearlyEqual(look->transform().localPosition(), enemy.aimOffset(), 1e-3f));

    Ref<GameObject> aircraft(&enemy.gameObject());
    // Fifteen seconds cover the rest of its stay. The gunner opens fire from onAimedPlayer, which
    // the early slowdown skipped, so it leaves without a shot.
    ASSERT_TRUE(runUntil([&] { return !aircraft; }, 15));
    EXPECT_TRUE(spawnsOf(kEnemyBullet).empty()) << "the gunner never opened fire";
    EXPECT_EQ(soundCount("Audio/enemyShoot"), 0u);
}

TEST_F(FlyEnemyTest, AnInitialTurnThatEndsBringsTheLookPointOntoThePlayerAndTheGunnerFires) {
    auto& enemy = spawnEnemy<FlyEnemyBullet>(kGunner, behind(150));
    // The two runs bracket the end of the turn: 0.1 s before it the look point is still free in
    // the world, 0.1 s after it the look point rides on the player and bullets are out.
    runFor(enemy.turnArroundTime - 0.1);
    EXPECT_TRUE(spawnsOf(kEnemyBullet).empty());
    EXPECT_EQ(enemy.lookPoint()->transform().parent(), nullptr);
    runFor(0.2);
    ASSERT_EQ(enemy.currentStatus(), FlyEnemy::status_come);
    EXPECT_EQ(enemy.lookPoint()->transform().parent(), &player->transform());
    EXPECT_TRUE(nearlyEqual(enemy.lookPoint()->transform().position(),
                            player->transform().position() + enemy.aimOffset(), 0.1f));
    EXPECT_FALSE(spawnsOf(kEnemyBullet).empty());
}

TEST_F(FlyEnemyTest, WeavesBesideThePlayerThenBreaksAwayUpwardAtTwiceItsSpeed) {
    FlyEnemy& enemy = spawnEnemy(kEngine, behind(30));
    untilPhysicsStep();
    ASSERT_EQ(enemy.currentStatus(), FlyEnemy::status_slowdown);
    // Timed from the physics step that began the slowdown, so that slowdownTime alone is measured.
    double start = now();
    ASSERT_TRUE(runUntil([&] { return enemy.currentStatus() == FlyEnemy::status_done; }, 10));
    EXPECT_NEAR(now() - start, enemy.slowdownTime, 0.05);
    EXPECT_EQ(enemy.currentSpeed(), 2 * enemy.flySpeed);
    GameObject* look = enemy.lookPoint();
    EXPECT_EQ(look->transform().parent(), nullptr);
    // Taken into the player's space, because the break-away point is set relative to the player
    // even though the look point no longer hangs on it.
    Vec3 local = player->transform().inverseTransformPoint(look->transform().position());
    EXPECT_NEAR(local.y, enemy.aimOffset().y + 6, 0.1f);
    EXPECT_NEAR(local.z, enemy.aimOffset().z, 0.1f);
    // The weave swings the look point up to 10 to either side of its offset, and the break-away
    // can catch it anywhere in that swing.
    EXPECT_LE(std::fabs(local.x - enemy.aimOffset().x), 10.1f);

    Vec3 point = look->transform().position();
    Vec3 toPoint = (point - enemy.transform().position()).normalized();
    runFor(0.6);
    // Exact equality is right here: the point has been let go, so not even rounding from a moving
    // parent can change it.
    EXPECT_EQ(look->transform().position(), point) << "nothing moves the look point any more";
    EXPECT_GT(dot(enemy.transform().forward(), toPoint), 0.999f) << "turned toward it";
    EXPECT_NEAR(enemy.gameObject().getComponent<Rigidbody>()->velocity().length(),
                2 * enemy.flySpeed, 1e-3f);
}

TEST_F(FlyEnemyTest, WhileThePlayerIsDeadTheStateMachineIsFrozenAndTheTurnEndsWithoutAiming) {
    auto& enemy = spawnEnemy<FlyEnemyBullet>(kGunner, behind(150));
    runFor(1);
    killPlayer();
    // One frame lets the death take effect before the state is recorded that has to stay frozen.
    frames(1);
    Rigidbody* body = enemy.gameObject().getComponent<Rigidbody>();
    Vec3 velocity = body->velocity();
    Quat heading = enemy.transform().rotation();
    Vec3 position = enemy.transform().position();
    Vec3 lookAt = enemy.lookPoint()->transform().position();

    runFor(4);
    EXPECT_EQ(enemy.currentStatus(), FlyEnemy::status_come);
    EXPECT_TRUE(nearlyEqual(body->velocity(), velocity, 1e-4f)) << "drifting on its last velocity";
    EXPECT_LT(angleBetween(enemy.transform().rotation(), heading), 1e-3f) << "without turning";
    // With a constant velocity the distance covered is velocity times the 4 s just run.
    EXPECT_TRUE(nearlyEqual(enemy.transform().position(), position + velocity * 4, 0.2f));
    EXPECT_EQ(enemy.lookPoint()->transform().position(), lookAt);
    // The end of a normal turn would have hung the look point on the player, so a missing parent
    // shows that the step was left out.
    EXPECT_EQ(enemy.lookPoint()->transform().parent(), nullptr);
    EXPECT_TRUE(spawnsOf(kEnemyBullet).empty()) << "onAimedPlayer never came";
}

TEST_F(FlyEnemyTest, ADismissalAlreadyScheduledStillRemovesTheAircraftAfterThePlayersDeath) {
    FlyEnemy& enemy = spawnEnemy(kEngine, behind(30));
    enemy.slowdownTime = 1;
    // The dismissal is scheduled at the break-away, so the player may be killed only once that
    // state is reached.
    ASSERT_TRUE(runUntil([&] { return enemy.currentStatus() == FlyEnemy::status_done; }, 3));
    double breakAway = now();
    killPlayer();
    Ref<GameObject> aircraft(&enemy.gameObject());
    ASSERT_TRUE(runUntil([&] { return !aircraft; }, 4));
    // Timed from the break-away and not from the player's death: the dismissal runs on its own,
    // although the state machine stands still by then.
    EXPECT_NEAR(now() - breakAway, FlyEnemy::flyAwayTime, 0.05);
    EXPECT_EQ(deadReports.size(), 1u);
}

}  // namespace
