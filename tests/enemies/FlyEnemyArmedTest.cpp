/*
 * Tests the two armed aircraft, the gunner that fires bursts of bullets and the carrier that
 * launches a single missile. Both are spawned behind the player, with their timing fields set
 * before the first frame, and then watched through the recorded spawn events, which keep a shot on
 * record after the bullet or missile itself is gone. Gunner times are measured from the first
 * bullet, carrier times from its creation. Further cases shoot the aircraft down, kill the player
 * or let the carrier fly away to show when no shot may follow.
 */
#include "EnemyFixture.h"

#include "combat/Bullet.h"
#include "enemies/EnemyMissile.h"
#include "enemies/FlyEnemyBullet.h"
#include "enemies/FlyEnemyMissile.h"
#include "platform/core/Log.h"

using namespace gs;
using namespace gs::test;

namespace {

constexpr std::string_view kGunner = "EnemyPlane/FlyEnemyBULLET";
constexpr std::string_view kCarrier = "EnemyPlane/FlyEnemyMISSILE";
constexpr std::string_view kEnemyBullet = "Combat/EnemyBullet";
constexpr std::string_view kMissile = "EnemyPlane/EnemyMissile";

class ArmedEnemyTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        makePlayer();
    }
    // The player flies toward -Z, so a positive distance puts the enemy at its back.
    Vec3 behind(float distance) const {
        return player->transform().position() + Vec3{0, 0, distance};
    }
};

// One bullet as it left a gun: when, and which gun it came from.
struct Shot {
    double t;
    bool left;
};

class GunnerTest : public ArmedEnemyTest {
protected:
    // Frames until `until` seconds of game time have passed, noting every bullet the gunner
    // fires by the muzzle it sits at.
    void watch(FlyEnemyBullet& gunner, double until) {
        double end = now() + until;
        // The small margin keeps rounding in the summed frame times from adding one more frame.
        while (now() < end - 1e-9) {
            // Only events added by this frame are looked at, while the muzzles are still close to
            // where the bullet left. Sorted after the burst, the shots would be compared with
            // muzzles that have long moved on.
            size_t seen = events.size();
            frames(1);
            for (size_t i = seen; i < events.size(); ++i) {
                const auto& e = events[i];
                if (e["ev"] != "spawn" || e["template"] != kEnemyBullet)
                    continue;
                Vec3 at{e["pos"][0], e["pos"][1], e["pos"][2]};
                Vec3 left = gunner.shootAnchorLeft->transform().position();
                Vec3 right = gunner.shootAnchorRight->transform().position();
                // The nearer muzzle decides which gun fired.
                shots.push_back({e["t"], distance(at, left) < distance(at, right)});
            }
        }
    }
    std::vector<double> timesOf(bool left) const {
        std::vector<double> out;
        for (const Shot& s : shots)
            if (s.left == left)
                out.push_back(s.t);
        return out;
    }

    std::vector<Shot> shots;
};

TEST_F(GunnerTest, AtShootSpeedTwoEachGunFiresEveryTenthOfASecondTheRightHalfAnIntervalLater) {
    auto& gunner = spawnEnemy<FlyEnemyBullet>(kGunner, behind(150));
    gunner.shootSpeed = 2;
    ASSERT_TRUE(runUntil([&] { return !spawnsOf(kEnemyBullet).empty(); }, 5));
    double start = spawnsOf(kEnemyBullet).front()["t"];
    EXPECT_NEAR(start, gunner.turnArroundTime, 0.02) << "fire opens as the turn ends";
    // The first bullet was spawned before watch() starts and would be missed, so it is entered by
    // hand; the left gun opens the burst.
    shots.push_back({start, true});
    // Half a second beyond the burst, so that a shot fired too late is noted as well.
    watch(gunner, gunner.shootTime + 0.5);

    std::vector<double> left = timesOf(true);
    std::vector<double> right = timesOf(false);
    ASSERT_GE(left.size(), 10u);
    ASSERT_GE(right.size(), 10u);
    // Ten shots per gun fall between 0 and 0.95 s. An eleventh, right at the end of the burst, may
    // fall on either side of the limit and is allowed.
    EXPECT_LE(left.size(), 11u);
    EXPECT_LE(right.size(), 11u);
    // Left shots are due at 0, 0.1, 0.2 s and so on, right ones at 0.05, 0.15, 0.25 s. At 60
    // frames a second these gaps are 6 and 3 whole frames, which is why the tolerance can be far
    // smaller than a frame.
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_NEAR(left[i] - start, 0.1 * i, 1e-3) << "left shot " << i;
        EXPECT_NEAR(right[i] - start, 0.05 + 0.1 * i, 1e-3) << "right shot " << i;
    }
    EXPECT_LE(shots.back().t - start, gunner.shootTime + 1e-3) << "the burst lasts shootTime";
}

TEST_F(GunnerTest, EachBulletLeavesAtThePlayerWithTheGunnersSpeedAndDamage) {
    auto& gunner = spawnEnemy<FlyEnemyBullet>(kGunner, behind(150));
    // Stops on the frame in which the first bullet appears, so the bullet is still at the left
    // muzzle and the right gun has not fired yet.
    ASSERT_TRUE(runUntil([&] { return !world().findAll<Bullet>().empty(); }, 5));
    Bullet* bullet = world().findAll<Bullet>().front();
    EXPECT_TRUE(bullet->isEnemy) << "the template sits on EnemyBullet";
    EXPECT_EQ(bullet->speed, gunner.bulletSpeed);
    EXPECT_EQ(bullet->damage, gunner.bulletDamage);
    EXPECT_TRUE(nearlyEqual(bullet->transform().position(),
                            gunner.shootAnchorLeft->transform().position(), 0.2f));
    Vec3 toPlayer = (player->transform().position() - bullet->transform().position()).normalized();
    // A dot product above 0.9999 allows less than one degree between the bullet's heading and the
    // player's present position.
    EXPECT_GT(dot(bullet->transform().forward(), toPlayer), 0.9999f) << "aimed without lead";
    EXPECT_EQ(soundCount("Audio/enemyShoot"), 1u);
    GameObject& flashAnchor = *gunner.shootEffectAnchorLeft;
    ASSERT_EQ(flashAnchor.childCount(), 1u) << "the muzzle flash rides on the gun";
    EXPECT_EQ(flashAnchor.child(0).transform().localRotation(), Quat::identity());
}

struct KillCase {
    const char* name;
    // Seconds after the first bullet of the first burst.
    double killAt;
    // The last bullet comes at most this long after the first.
    double lastBefore;
    // The last bullet comes at least this long after the first. In the rows below the upper bound
    // stands before this lower one.
    double lastAfter;
};

class GunnerDeathTest : public GunnerTest, public ::testing::WithParamInterface<KillCase> {};

// Shot down during a burst the gunner fires on to its end; during a pause it fires no more.
TEST_P(GunnerDeathTest, StartsNoBurstOnceDead) {
    const KillCase& c = GetParam();
    auto& gunner = spawnEnemy<FlyEnemyBullet>(kGunner, behind(150));
    ASSERT_TRUE(runUntil([&] { return !spawnsOf(kEnemyBullet).empty(); }, 5));
    double start = spawnsOf(kEnemyBullet).front()["t"];
    // The kill is timed from the first bullet's own stamp, so whatever has passed since then is
    // taken off.
    runFor(c.killAt - (now() - start));
    shootDown(gunner);
    ASSERT_EQ(gunner.currentStatus(), FlyEnemy::status_dead);
    // Two full cycles of burst and pause give a further burst the time to show itself.
    runFor(2 * (gunner.shootTime + gunner.shootInterval));
    double last = spawnsOf(kEnemyBullet).back()["t"];
    EXPECT_GE(last - start, c.lastAfter);
    EXPECT_LE(last - start, c.lastBefore);
}

// Both rows expect the last bullet between 0.85 s and 1 s. Killed at 0.5 s, the gunner must
// therefore finish its burst; killed at 2 s, it must not begin the next.
INSTANTIATE_TEST_SUITE_P(Kills, GunnerDeathTest,
                         ::testing::Values(KillCase{"DuringABurst", 0.5, 1.0 + 1e-3, 0.85},
                                           KillCase{"DuringAPause", 2, 1.0 + 1e-3, 0.85}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(GunnerTest, AShootSpeedThatIsNotPositiveIsRefusedForTheDefault) {
    Template t = Templates::load(kGunner);
    // The value is checked while the copy is being made, so it has to be wrong in the prototype;
    // setting it on the returned gunner would come too late. spawnEnemy loads the same path and
    // gets this same prototype.
    auto* prototype = t.get()->getComponent<FlyEnemyBullet>();
    float kept = prototype->shootSpeed;
    prototype->shootSpeed = 0;
    log::Capture log;
    auto& gunner = spawnEnemy<FlyEnemyBullet>(kGunner, behind(150));
    // Restored at once, because later loads of this template share the prototype.
    prototype->shootSpeed = kept;
    EXPECT_TRUE(log.contains("shootSpeed 0 is not greater than 0, using 1"));
    EXPECT_EQ(gunner.shootSpeed, 1);
    EXPECT_FLOAT_EQ(gunner.interval(), PlayerPlane::shootBaseTime);
}

TEST_F(ArmedEnemyTest, ACarrierWhoseTimerEndsDuringItsBreakAwayLaunchesAtTwiceItsFlySpeed) {
    // At 30 units the carrier is already within its slowdown distance. It weaves for 1 s, breaks
    // away and is removed about 3 s later, so a timer of 2 s ends in the middle of the break-away.
    auto& carrier = spawnEnemy<FlyEnemyMissile>(kCarrier, behind(30));
    carrier.slowdownTime = 1;
    carrier.missileShootTime = 2;
    ASSERT_TRUE(runUntil([&] { return !world().findAll<EnemyMissile>().empty(); }, 3));
    EXPECT_NEAR(now(), 2, 0.02);
    ASSERT_EQ(carrier.currentStatus(), FlyEnemy::status_done);
    EnemyMissile& missile = *world().findAll<EnemyMissile>().front();
    EXPECT_EQ(missile.startSpeed, 2 * carrier.flySpeed);
    EXPECT_EQ(missile.damage, carrier.missileDamage);
    EXPECT_EQ(missile.target.get(), &player->gameObject());
    EXPECT_TRUE(nearlyEqual(missile.transform().position(),
                            carrier.shootAnchor->transform().position(), 1e-3f));
    EXPECT_GT(dot(missile.transform().forward(), carrier.transform().forward()), 0.9999f);

    untilPhysicsStep();
    Vec3 v = missile.gameObject().getComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.length(), 2 * carrier.flySpeed, 1e-3f);
    // Long enough for the carrier to be gone; the trace still counts every missile it ever
    // launched.
    runFor(6);
    EXPECT_EQ(spawnsOf(kMissile).size(), 1u) << "one missile in a carrier's life";
}

struct NoLaunchCase {
    const char* name;
    float slowdownTime;
    float missileShootTime;
    // What happens before the timer is due: 's' shot down at 1 s, 'p' the player killed at 1 s,
    // 'f' flown away (the carrier is removed about 3.5 s after its creation).
    char before;
};

class CarrierNoLaunchTest : public ArmedEnemyTest,
                            public ::testing::WithParamInterface<NoLaunchCase> {};

TEST_P(CarrierNoLaunchTest, LaunchesNothing) {
    const NoLaunchCase& c = GetParam();
    auto& carrier = spawnEnemy<FlyEnemyMissile>(kCarrier, behind(30));
    carrier.slowdownTime = c.slowdownTime;
    carrier.missileShootTime = c.missileShootTime;
    // Turns empty when the carrier is removed, after which the plain reference must not be used.
    Ref<GameObject> aircraft(&carrier.gameObject());
    runFor(1);
    if (c.before == 's')
        shootDown(carrier);
    else if (c.before == 'p')
        killPlayer();
    // With the second already run, this ends 4 s after the timer is due: at 6 s for a timer of 2,
    // at 9 s for a timer of 5.
    runFor(c.missileShootTime + 3);
    if (c.before == 'f') {
        EXPECT_FALSE(aircraft) << "removed before its timer was due";
    }
    EXPECT_TRUE(spawnsOf(kMissile).empty());
    EXPECT_TRUE(world().findAll<EnemyMissile>().empty());
}

// A slowdownTime of 5 keeps the first two carriers weaving when their timer ends at 2 s, so only
// the death can stop the launch. The third breaks away at 0.5 s and is gone at about 3.5 s, before
// its timer of 5 s.
INSTANTIATE_TEST_SUITE_P(Carriers, CarrierNoLaunchTest,
                         ::testing::Values(NoLaunchCase{"ShotDown", 5, 2, 's'},
                                           NoLaunchCase{"PlayerDead", 5, 2, 'p'},
                                           NoLaunchCase{"FlownAway", 0.5f, 5, 'f'}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
