#include "combat/Bullet.h"
#include "combat/BulletScale.h"
#include "platform/data/Templates.h"
#include "tests/combat/CombatFixture.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gs {
namespace {

using test::CombatTest;

class BulletTest : public CombatTest {
protected:
    // The layer settings are static and outlive one test's engine, so a test that loosened them
    // must load the project's file again, or later tests would run with every layer touching.
    void TearDown() override {
        if (permissive)
            Layers::load(Layers::settingsFile());
        CombatTest::TearDown();
    }

    // Bullets touch every layer, so each side's own rules show whatever the project's layer
    // settings let meet.
    void letBulletsTouchEverything() {
        // Set before the load, so TearDown restores the settings even if the load fails. A failed
        // ASSERT here leaves only this helper; the calling test carries on.
        permissive = true;
        ASSERT_TRUE(Layers::load(std::filesystem::path(GUNSIGHT_TEST_SOURCE_DIR) /
                                 "fixtures/layers-all-touch.json"));
    }

    // Speed and damage are written right after instantiation, before a frame runs. The reference
    // dies with the bullet, so a test that outlasts the flight must hold a Ref instead.
    Bullet& fire(std::string_view templatePath, Vec3 at, Vec3 direction, float speed,
                 float damage = 10) {
        Template t = Templates::load(templatePath);
        GameObject* o = world().instantiate(t, at, Quat::lookRotation(direction));
        auto* b = o->getComponent<Bullet>();
        b->speed = speed;
        b->damage = damage;
        return *b;
    }
    Bullet& firePlayer(Vec3 at, Vec3 dir, float speed, float damage = 10) {
        return fire("Combat/PlayerBullet", at, dir, speed, damage);
    }
    Bullet& fireEnemy(Vec3 at, Vec3 dir, float speed, float damage = 10) {
        return fire("Combat/EnemyBullet", at, dir, speed, damage);
    }

    GameObject& triggerBox(std::string name, Vec3 at, std::string_view layer,
                           GameObject* parent = nullptr, Vec3 size = {1, 1, 1}) {
        GameObject& o = spawn(std::move(name), at, layer, parent);
        addBox(o, size, true);
        return o;
    }

    // Counts every impact spawned since recording began, including effects that have since
    // vanished, so a loop over cases has to compare with the count taken before its case.
    size_t impacts() const { return spawnsOf("Combat/Effects/BulletHit").size(); }

    bool permissive = false;
};

TEST_F(BulletTest, APlayersBulletSlidesOntoTheLineOfSightByExactlyTheOffsetWhateverItsSpeed) {
    makeCamera({0, 0, 0});
    const Vec3 start{-1, 0.5f, 3};
    // The offset to the line of sight, taken across the view axis: (1, -0.5, 0).
    const Vec3 c{1, -0.5f, 0};
    struct Case {
        float speed;
        Vec3 direction;
    };
    // Speed 0 shows that the slide does not depend on flight, and the slanted direction that the
    // offset is measured across the camera's axis, not across the bullet's own.
    const std::vector<Case> cases = {
        {0, {0, 0, 1}}, {20, {0, 0, 1}}, {60, {0, 0, 1}}, {20, Vec3{0.3f, 0.2f, 1}.normalized()}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.speed);
        Bullet& b = firePlayer(start, k.direction, k.speed);
        EXPECT_FALSE(b.isEnemy);
        Ref<GameObject> shot(&b.gameObject());
        frames(15, 0.02);  // 0.3 s: inside the correction
        Vec3 flown = k.direction * (k.speed * 0.3f);
        // Removing the start and the straight flight leaves only the sideways slide. dot(c, c) is
        // 1 + 0.25 = 1.25, so the bounds 0.1 and 1.24 demand a slide that has begun but not
        // finished.
        Vec3 part = shot->transform().position() - start - flown;
        EXPECT_GT(dot(part, c), 0.1f);
        EXPECT_LT(dot(part, c), dot(c, c) - 0.01f);
        frames(25, 0.02);  // 0.8 s: correction done, flight goes on along the launch line
        flown = k.direction * (k.speed * 0.8f);
        EXPECT_TRUE(nearlyEqual(shot->transform().position(), start + flown + c, 2e-3f));
        world().destroy(*shot);
        frames(1, 0.02);
    }
}

// The start is as far off the view axis as in the player's test, so a slide toward the line of
// sight would show as an error of about 1.1 units. The flight itself is 15 * 0.8 = 12 units.
TEST_F(BulletTest, AnEnemyBulletFliesExactlyAlongItsLaunchLine) {
    makeCamera({0, 0, 0});
    const Vec3 start{-1, 0.5f, 3};
    const Vec3 dir = Vec3{0, 0.2f, 1}.normalized();
    Bullet& b = fireEnemy(start, dir, 15);
    EXPECT_TRUE(b.isEnemy);
    frames(40, 0.02);
    EXPECT_TRUE(nearlyEqual(b.transform().position(), start + dir * (15 * 0.8f), 1e-3f));
}

TEST_F(BulletTest, ABulletThatMeetsNothingIsGoneFourSecondsAfterLaunch) {
    Ref<GameObject> shot(&firePlayer({0, 0, 0}, {0, 0, 1}, 20).gameObject());
    // At 60 frames a second, 238 frames are 3.97 s and 241 are 4.02 s, which brackets the
    // four-second limit from both sides.
    frames(238);  // 3.97 s
    EXPECT_TRUE(shot);
    frames(3);
    EXPECT_FALSE(shot);
}

TEST_F(BulletTest, EachSideActsOnlyOnTheContactsItsRulesName) {
    letBulletsTouchEverything();
    struct Case {
        const char* name;
        bool enemyBullet;
        std::string layer;
        bool aimTargetAbove;  // an aim target on the touched object's parent
        bool playerPlane;     // the touched object carries the player's aircraft
        float damageToTarget;
        float damageToPlayer;
        size_t impacts;
    };
    // A player's bullet leaves an impact on a hit zone even when no target stands above it, while
    // an enemy bullet leaves none, not even when it damages the player.
    const std::vector<Case> cases = {
        {"player's bullet on a hit zone", false, "EnemyHit", true, false, 25, 0, 1},
        {"player's bullet on a hit zone without target", false, "EnemyHit", false, false, 0, 0, 1},
        {"player's bullet on another layer", false, "Enemy", true, false, 0, 0, 0},
        {"player's bullet on the player", false, "Player", false, true, 0, 0, 0},
        {"enemy bullet on the player", true, "Player", false, true, 0, 25, 0},
        {"enemy bullet on a trigger without player", true, "Player", false, false, 0, 0, 0},
        {"enemy bullet on a hit zone", true, "EnemyHit", true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t impactsBefore = impacts();
        GameObject& owner = spawn("Owner", {0, 0, 3});
        FireRaycastTarget* target =
            c.aimTargetAbove ? owner.addComponent<FireRaycastTarget>() : nullptr;
        GameObject& touched = triggerBox("Touched", {0, 0, 3}, c.layer, &owner);
        PlayerPlane* player = nullptr;
        if (c.playerPlane) {
            // Without gravity and with zero flight speed the aircraft stays at z 3 until the
            // bullet arrives.
            touched.addComponent<Rigidbody>()->useGravity = false;
            player = touched.addComponent<PlayerPlane>();
            player->flySpeed = 0;
        }
        Bullet& b = c.enemyBullet ? fireEnemy({0, 0, 0}, {0, 0, 1}, 20, 25)
                                  : firePlayer({0, 0, 0}, {0, 0, 1}, 20, 25);
        Ref<GameObject> shot(&b.gameObject());
        // 20 frames of 0.02 s at speed 20 would cover 8 units, well past the box whose near face
        // is at z 2.5, so only a contact can explain a missing bullet this early.
        frames(20, 0.02);
        EXPECT_FALSE(shot) << "every contact removes the bullet";
        if (target) {
            EXPECT_EQ(target->Hp, 100 - c.damageToTarget);
        }
        if (player) {
            EXPECT_EQ(player->currentHP, 100 - c.damageToPlayer);
        }
        EXPECT_EQ(impacts() - impactsBefore, c.impacts);
        // The touched box is a child of the owner and goes with it; the frame completes the
        // removal before the next case builds on the same spot.
        world().destroy(owner);
        frames(1, 0.02);
    }
}

TEST_F(BulletTest, UnderTheProjectLayersBulletsPassEverythingButTheirOwnTargets) {
    // A player's bullet crosses a sight collider and an enemy body before the hit zone; an
    // enemy bullet crosses hit zones and sight colliders before the player.
    GameObject& zoneOwner = spawn("Owner", {0, 0, 9});
    auto* target = zoneOwner.addComponent<FireRaycastTarget>();
    triggerBox("Sight", {0, 0, 3}, "RaycastEnemy");
    triggerBox("Body", {0, 0, 6}, "Enemy");
    triggerBox("Zone", {0, 0, 9}, "EnemyHit", &zoneOwner);
    Ref<GameObject> playerShot(&firePlayer({0, 0, 0}, {0, 0, 1}, 20, 30).gameObject());

    GameObject& aircraft = spawn("Aircraft", {5, 0, 9}, "Player");
    aircraft.addComponent<Rigidbody>()->useGravity = false;
    addBox(aircraft, {1, 1, 1}, false);
    auto* player = aircraft.addComponent<PlayerPlane>();
    player->flySpeed = 0;
    triggerBox("OtherZone", {5, 0, 3}, "EnemyHit");
    triggerBox("OtherSight", {5, 0, 6}, "RaycastEnemy");
    Ref<GameObject> enemyShot(&fireEnemy({5, 0, 0}, {0, 0, 1}, 20, 30).gameObject());

    // After 0.3 s at speed 20 both bullets are near z 6, within the second box of their lane, and
    // the last one begins at z 8.5. Another 0.3 s would take them to z 12, so by then both must
    // have struck.
    frames(15, 0.02);
    EXPECT_TRUE(playerShot) << "still on its way after the sight collider and the body";
    EXPECT_TRUE(enemyShot);
    EXPECT_EQ(target->Hp, 100);
    frames(15, 0.02);
    EXPECT_FALSE(playerShot);
    EXPECT_FALSE(enemyShot);
    EXPECT_EQ(target->Hp, 70);
    EXPECT_EQ(player->currentHP, 70);
}

TEST_F(BulletTest, TheImpactLandsWhereTheProbeStruckOrWhereTheBulletIsWhenItNeverDid) {
    GameObject& box = triggerBox("Zone", {0, 0, 5}, "EnemyHit");
    firePlayer({0, 0, 0}, {0, 0, 1}, 20);
    frames(20, 0.02);
    auto hits = spawnsOf("Combat/Effects/BulletHit");
    ASSERT_EQ(hits.size(), 1u);
    // The box is one unit deep around z 5, so its near face is at 4.5. The bullet moves 0.4 per
    // step, and the tight tolerance tells the probed point from the bullet's own position.
    EXPECT_NEAR(hits[0]["pos"][2].get<float>(), 4.5f, 1e-3f) << "the face the probe saw";
    EXPECT_NEAR(hits[0]["pos"][0].get<float>(), 0, 1e-3f);

    // A zone that comes in from the side, never on the probe's line before the contact.
    box.transform().setPosition({10, 0, 0});
    Bullet& b = firePlayer({0, 0, 0}, {0, 0, 1}, 5);
    frames(3, 0.02);
    Vec3 at = b.transform().position();
    box.transform().setPosition(at);
    frames(1, 0.02);
    hits = spawnsOf("Combat/Effects/BulletHit");
    ASSERT_EQ(hits.size(), 2u);
    Vec3 placed{hits[1]["pos"][0].get<float>(), hits[1]["pos"][1].get<float>(),
                hits[1]["pos"][2].get<float>()};
    // Three steps at speed 5 put the bullet near z 0.3 and the next adds 0.1, so a limit of 0.2
    // accepts the bullet's place and still rejects the origin.
    EXPECT_LT(distance(placed, at), 0.2f) << "at the bullet, not at the world origin";
}

// The impact goes where the newest probe that struck saw the zone: not an older one, however
// many probes struck before it, and not lost to the probes that missed after it.
TEST_F(BulletTest, TheImpactLandsWhereTheNewestProbeThatStruckSawTheZone) {
    GameObject& box = triggerBox("Zone", {0, 0, 5}, "EnemyHit");
    Bullet& b = firePlayer({0, 0, 0}, {0, 0, 1}, 2);
    frames(40, 0.02);  // more probes see the face at 4.5 than a bullet holds at once
    box.transform().setPosition({0, 0, 6});
    frames(3, 0.02);  // the newest that strike see it at 5.5
    box.transform().setPosition({10, 0, 6});
    frames(12, 0.02);  // and then none strikes
    ASSERT_EQ(impacts(), 0u);
    box.transform().setPosition(b.transform().position() + Vec3{0.5f, 0, 0});
    frames(1, 0.02);
    auto hits = spawnsOf("Combat/Effects/BulletHit");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0]["pos"][2].get<float>(), 5.5f, 1e-3f);
    EXPECT_NEAR(hits[0]["pos"][0].get<float>(), 0, 1e-3f);
}

// The probe looks only as far as the bullet flies before the next one, so it must cover the
// longest frame there is: a fast bullet that meets the thinnest of the game's hit zones within
// one such frame still strikes it, and its impact shows on the face it met, wherever in the
// frame the meeting falls.
TEST_F(BulletTest, AFastBulletInTheLongestFrameStrikesAThinZoneAndShowsItsImpactOnTheFace) {
    constexpr float kThin = 1.4f;  // the gunner's hit box, edge on
    constexpr double kLongest = Clock::kMaxDeltaTime;
    for (float ahead : {3.0f, 11.3f, 20.6f, 34.0f, 35.5f}) {
        SCOPED_TRACE(ahead);
        auto* t = spawn("Thin", {0, 0, ahead}).addComponent<FireRaycastTarget>();
        triggerBox("ThinHit", {0, 0, ahead}, "EnemyHit", &t->gameObject(), {3, 3, kThin});
        const size_t before = impacts();
        firePlayer({0, 0, 0}, {0, 0, 1}, 100);
        frames(1, 0.02);
        frames(3, kLongest);
        EXPECT_EQ(t->Hp, 90);
        auto hits = spawnsOf("Combat/Effects/BulletHit");
        ASSERT_EQ(hits.size(), before + 1);
        EXPECT_NEAR(hits.back()["pos"][2].get<float>(), ahead - kThin / 2, 1e-3f);
        world().destroy(t->gameObject());
        frames(1, 0.02);
    }
}

TEST_F(BulletTest, EveryColliderBelowOneAimTargetCountsAgainstThatTarget) {
    GameObject& wing = spawn("Wing", {0, 0, 5});
    auto* target = wing.addComponent<FireRaycastTarget>();
    // The left hit box sits two levels below the target and the right one directly below it, so
    // the search upward must pass a parent without a target. Two hits of 30 leave 40.
    GameObject& left = spawn("Left", {-1, 0, 5}, "Default", &wing);
    triggerBox("LeftHit", {-1, 0, 5}, "EnemyHit", &left);
    triggerBox("RightHit", {1, 0, 5}, "EnemyHit", &wing);
    firePlayer({-1, 0, 0}, {0, 0, 1}, 20, 30);
    firePlayer({1, 0, 0}, {0, 0, 1}, 20, 30);
    frames(20, 0.02);
    EXPECT_EQ(target->Hp, 40);
}

TEST_F(BulletTest, ContactsOfOneStepAllCountButABulletMeetsNothingInALaterStep) {
    // One bullet reaching two zones in the same step hits both.
    auto* a = spawn("A", {-0.4f, 0, 3}).addComponent<FireRaycastTarget>();
    auto* b = spawn("B", {0.4f, 0, 3}).addComponent<FireRaycastTarget>();
    // The zones end at x -0.1 and begin at x 0.1, so a bullet on x 0 reaches both at once only
    // because it is wider than that gap.
    triggerBox("AHit", {-0.4f, 0, 3}, "EnemyHit", &a->gameObject(), {0.6f, 1, 1});
    triggerBox("BHit", {0.4f, 0, 3}, "EnemyHit", &b->gameObject(), {0.6f, 1, 1});
    firePlayer({0, 0, 0}, {0, 0, 1}, 20, 10);
    frames(20, 0.02);
    EXPECT_EQ(a->Hp, 90);
    EXPECT_EQ(b->Hp, 90);

    // A slow frame runs two steps before the removal: the second zone is not met.
    auto* near = spawn("Near", {10, 0, 1}).addComponent<FireRaycastTarget>();
    auto* far = spawn("Far", {10, 0, 2}).addComponent<FireRaycastTarget>();
    triggerBox("NearHit", {10, 0, 1}, "EnemyHit", &near->gameObject());
    triggerBox("FarHit", {10, 0, 2}, "EnemyHit", &far->gameObject());
    firePlayer({10, 0, 0}, {0, 0, 1}, 50, 10);
    // Contacts are found from where the bodies stood at the start of a step: one short frame
    // brings the bullet to the near zone, then one frame of two steps.
    frames(1, 0.02);
    // At speed 50 a step covers one unit. The first step of this frame starts at z 1 in the near
    // zone, the second at z 2 in the far one, where the spent bullet still exists but must not
    // count.
    frames(1, 0.04);
    EXPECT_EQ(near->Hp, 90);
    EXPECT_EQ(far->Hp, 100);
}

TEST_F(BulletTest, BulletScaleGrowsItsObjectByAFifthOfItsRatePerSecond) {
    GameObject& o = spawn("Grower", {});
    o.transform().setLocalScale({1, 2, 3});
    o.addComponent<BulletScale>()->scaleSpeed = 2;
    frames(60);
    // One second at rate 2 gives 1 + 2 / 5 = 1.4. Growth is linear from the starting scale and
    // proportional on each axis; compounding it per frame would end near 1.49.
    EXPECT_TRUE(nearlyEqual(o.transform().localScale(), Vec3{1, 2, 3} * 1.4f, 1e-4f));
}

}  // namespace
}  // namespace gs
