/*
 * Flies the player's aircraft through the combat test scene and checks steering, guns, sight,
 * damage, death and crash. After loadCombatScene has set plane and zone, the tests inject pointer
 * events, each of which also steps one frame, and read the outcome from the plane, the HUD and the
 * time-stamped spawn record. A flight can end in two stages: lost hit points start a dive, the
 * death camera and the delayed fail dialog, and contact with the ground then removes the behaviour
 * while the aircraft object remains. From that moment plane dangles, so tests that cross a crash
 * fetch the aircraft object beforehand.
 */
#include "combat/Bullet.h"
#include "platform/core/Log.h"
#include "platform/data/Templates.h"
#include "platform/render/Animator.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "services/Util.h"
#include "tests/combat/CombatFixture.h"
#include "ui/DialogController.h"

#include <cmath>
#include <vector>

namespace gs {
namespace {

using test::CombatTest;

class PlayerPlaneTest : public CombatTest {
protected:
    // Engine angles come back in [0, 360), so a pitch of -10 reads as 350. CheckAngle makes it
    // signed again, which the comparisons with negative limits need.
    Vec3 steering() const {
        Vec3 e = plane->transform().localEulerAngles();
        return {Util::CheckAngle(e.x), Util::CheckAngle(e.y), Util::CheckAngle(e.z)};
    }
    Image* overlay(const char* path) { return world().findByPath(path)->getComponent<Image>(); }
    bool hitOverlayShown() { return world().findByPath("HUD/HitEffect")->activeSelf(); }
    bool missileOverlayShown() { return world().findByPath("HUD/MissileHit")->activeSelf(); }
    Image& sight() { return *plane->sight; }

    // A dialog controller with the game's four dialog templates, as the kept scene holds it.
    DialogController& dialogs() {
        GameObject& o = spawn("DialogController", {});
        auto* c = o.addComponent<DialogController>();
        for (const char* path :
             {"Dialogs/UpgradeClient", "Dialogs/shop", "Dialogs/win", "Dialogs/fail"})
            c->baseDialogs.push_back(Templates::load(path));
        return *c;
    }
    // Meant for a diving aircraft: the slab's top lies 2.5 units below the position at the time of
    // the call, and it is solid and on the ground layer, so falling onto it counts as a crash.
    void crashIntoAWall() {
        GameObject& wall = spawn("Wall", plane->transform().position() + Vec3{0, -3, 0}, "Ground");
        addBox(wall, {40, 1, 40}, false);
    }

    // Bullets fired since the test began: the time and the side of the gun each left from.
    struct Shot {
        double t;
        bool left;
    };
    // The side is told by the sign of the spawn's world x. This holds only while the aircraft
    // flies along x 0 without being turned, as it does in the tests that use it.
    std::vector<Shot> shots() const {
        std::vector<Shot> out;
        for (const auto& e : spawnsOf("Combat/PlayerBullet"))
            out.push_back({e["t"].get<double>(), e["pos"][0].get<float>() < 0});
        return out;
    }
    // Keeps the order of firing, so entry i is that gun's shot number i.
    std::vector<double> shotTimes(bool left) const {
        std::vector<double> out;
        for (const Shot& s : shots())
            if (s.left == left)
                out.push_back(s.t);
        return out;
    }
};

TEST_F(PlayerPlaneTest, DragsSteerWithinTheLimitsAndNothingOvershootIsStored) {
    loadCombatScene();
    struct Case {
        const char* name;
        std::vector<Vec2> moves;  // finger travel of each drag, pixels
        float pitch, yaw;
    };
    // 160 dpi and the default gain: one inch (160 px) turns 20 degrees.
    const std::vector<Case> cases = {
        {"a press without a drag turns nothing", {}, 0, 0},
        {"one inch right", {{160, 0}}, 0, 20},
        {"half an inch up lowers the pitch", {{0, 80}}, -10, 0},
        {"far right holds 45, back half an inch gives 35", {{480, 0}, {-80, 0}}, 0, 35},
        {"far left holds -45, back gives -35", {{-480, 0}, {80, 0}}, 0, -35},
        {"far up holds -30, back gives -20", {{0, 320}, {0, -80}}, -20, 0},
        {"far down holds 20, back gives 10", {{0, -320}, {0, 80}}, 10, 0},
        {"both axes at once", {{-80, -80}}, 10, -10},
    };
    // The 480 px case asks for 60 degrees and is held at 45; 80 px back is 10 degrees and must
    // give 35. If the overshoot were kept, 60 - 10 = 50 would still be held at 45.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts level, with a roll of 10 that steering must carry through unchanged.
        plane->transform().setLocalEulerAngles({0, 0, 10});
        down();
        Vec2 at = kCentre;
        for (Vec2 m : c.moves) {
            // Pointer events carry absolute positions, so the travel of each move is added to
            // where the finger already is.
            at += m;
            drag(at);
            // Checked after each drag and not just the last, as a limit broken for one frame would
            // otherwise pass unnoticed.
            Vec3 held = steering();
            EXPECT_GE(held.x, plane->minRotateX - 1e-3f);
            EXPECT_LE(held.x, plane->maxRotateX + 1e-3f);
            EXPECT_GE(held.y, plane->minRotateY - 1e-3f);
            EXPECT_LE(held.y, plane->maxRotateY + 1e-3f);
        }
        Vec3 s = steering();
        EXPECT_NEAR(s.x, c.pitch, 1e-3f);
        EXPECT_NEAR(s.y, c.yaw, 1e-3f);
        EXPECT_NEAR(s.z, 10, 1e-3f) << "the roll is left as it was";
        // Ends this press where the finger is, so the next case's press at the centre does not
        // count as a long drag back.
        up(at);
    }
}

TEST_F(PlayerPlaneTest, ADisplayWithoutDensitySteersAsOneOf160Dpi) {
    // A display that reports no density gives 0, which must not reach the division of pixels into
    // inches.
    Screen::setDpi(0);
    loadCombatScene();
    down();
    drag(kCentre + Vec2{160, 0});
    EXPECT_NEAR(steering().y, 20, 1e-3f);
    // From 160 to 480 px the finger travels 320 px, one inch at this density, which adds 20 to the
    // 20 degrees already turned. At the old density it would have added 40 and met the limit.
    Screen::setDpi(320);
    drag(kCentre + Vec2{480, 0});
    EXPECT_NEAR(steering().y, 40, 1e-3f) << "the density is read at each drag";
}

TEST_F(PlayerPlaneTest, FliesLevelAgainstItsFacingAxisSlowerByTheCosineOfItsPitch) {
    loadCombatScene();
    // Nose 30 degrees down and 90 to the right: flyDir -1 makes the flight run along -facing.
    plane->transform().setLocalEulerAngles({-30, 90, 0});
    Vec3 start = plane->transform().position();
    frames(50, 0.02);
    Vec3 moved = plane->transform().position() - start;
    EXPECT_NEAR(moved.y, 0, 1e-3f) << "it never sinks or climbs on its own";
    // Fifty steps of 0.02 s are one second, so the distance equals the speed: 2 * cos 30 = 1.73
    // along -x. The part of the speed that the pitch takes away is lost, not turned into climb.
    EXPECT_NEAR(moved.x, -2 * std::cos(30 * kDeg2Rad), 1e-3f);
    EXPECT_NEAR(moved.z, 0, 1e-3f);
}

TEST_F(PlayerPlaneTest, BothGunsAlternateHalfAnIntervalApartAtEachFireRate) {
    for (float rate : {1.0f, 2.0f}) {
        SCOPED_TRACE(rate);
        // The engine and the recording are restarted for each rate, so shots of the first rate are
        // not counted in the second. The old plane and zone pointers are dead until the scene is
        // loaded again.
        TearDown();
        SetUp();
        loadCombatScene();
        plane->shootSpeed = rate;
        zone->Hp = 1e9f;  // the target stays under the sight throughout
        const double interval = PlayerPlane::shootBaseTime / rate;
        const double dt = 0.01;
        down(kCentre, dt);
        // The press itself steps one frame and the left gun fires in it, so the time read now is
        // also the time of the first shot.
        const double t0 = Time::time();
        EXPECT_TRUE(plane->inShoot);
        EXPECT_TRUE(plane->animator->enabled()) << "the camera shakes while the guns fire";
        // Stopping just short of one second leaves out the shot due at 1.0 s. With an interval of
        // 0.2 s the left gun fires at 0, 0.2, 0.4, 0.6 and 0.8 and the right at 0.1 to 0.9, five
        // each.
        frames(99, dt);  // up to 0.99 s after the press

        std::vector<double> left = shotTimes(true), right = shotTimes(false);
        ASSERT_EQ(left.size(), static_cast<size_t>(std::lround(1 / interval)));
        ASSERT_EQ(right.size(), left.size());
        for (size_t i = 0; i < left.size(); ++i) {
            // Each time is compared with a multiple of the interval from the press, not with the
            // shot before, so a small delay per shot would add up and fail.
            EXPECT_NEAR(left[i], t0 + i * interval, 1e-6) << "left shot " << i;
            EXPECT_NEAR(right[i], t0 + interval / 2 + i * interval, 1e-6) << "right shot " << i;
        }
        EXPECT_TRUE(shots().front().left) << "the left gun opens the burst";
        // One sound and one flash belong to each bullet, and both guns together fire twice the
        // left gun's count.
        EXPECT_EQ(soundCount("Audio/playerShoot"), 2 * left.size());
        EXPECT_EQ(spawnsOf("Combat/Effects/MuzzleFlash").size(), 2 * left.size());
    }
}

TEST_F(PlayerPlaneTest, EachShotLeavesItsGunWithTheShootersSpeedAndDamageAndAFlashStaysOnIt) {
    loadCombatScene();
    // Set before the press, because the first bullet takes its speed and damage in the very frame
    // of the press.
    plane->bulletSpeed = 35;
    plane->bulletDamage = 7;
    down();
    std::vector<Bullet*> fired = world().findAll<Bullet>();
    // The right gun follows half an interval later, so exactly one bullet exists now.
    ASSERT_EQ(fired.size(), 1u) << "the left gun fires in the frame the finger lands";
    Bullet& b = *fired[0];
    EXPECT_EQ(b.gameObject().parentObject(), nullptr) << "detached from the gun";
    EXPECT_EQ(b.speed, 35);
    EXPECT_EQ(b.damage, 7);
    EXPECT_TRUE(nearlyEqual(b.transform().forward(), {0, 0, -1}))
        << "it takes the gun's orientation";
    // The flash is a child of the gun's anchor at zero offset and moves on with the aircraft,
    // unlike the bullet, which has no parent.
    GameObject& flashAnchor = *world().findByPath("PlayerPlane/GunLeft/FlashLeft");
    ASSERT_EQ(flashAnchor.childCount(), 1u);
    EXPECT_EQ(flashAnchor.child(0).name(), "MuzzleFlash");
    EXPECT_TRUE(nearlyEqual(flashAnchor.child(0).transform().localPosition(), Vec3{}));
    // The body's velocity is checked after a physics step has run. The gun faces -z, so speed 35
    // becomes (0, 0, -35).
    frames(1, 0.02);
    EXPECT_TRUE(nearlyEqual(b.rb->velocity(), {0, 0, -35}, 1e-3f));
}

TEST_F(PlayerPlaneTest, LiftingTheFingerStopsBothGunsAndAPressStartsWithTheLeftAgain) {
    loadCombatScene();
    zone->Hp = 1e9f;
    const double dt = 0.01;
    down(kCentre, dt);
    runFor(0.35, dt);
    up(kCentre, dt);
    // Read after the frame of the lift. A shot fired in that frame would carry this same time, so
    // the strict comparison below also rules out a last bullet on release.
    const double lifted = Time::time();
    EXPECT_FALSE(plane->inShoot);
    EXPECT_FALSE(plane->animator->enabled());
    EXPECT_EQ(sight().sprite(), plane->sightAim.get()) << "still on the target, finger up";
    size_t fired = shots().size();
    // Half a second would hold several shots at this rate, so an unchanged count shows that both
    // guns have stopped.
    runFor(0.5, dt);
    EXPECT_EQ(shots().size(), fired) << "no bullet leaves once the finger is up";
    for (const Shot& s : shots())
        EXPECT_LT(s.t, lifted);

    down(kCentre, dt);
    const double again = Time::time();
    // The run ends between the right gun's shot at 0.1 s and the left gun's next, so exactly two
    // bullets are added. The left one comes first although the burst before was cut off midway.
    runFor(0.15, dt);
    std::vector<Shot> all = shots();
    ASSERT_EQ(all.size(), fired + 2);
    EXPECT_TRUE(all[fired].left);
    EXPECT_NEAR(all[fired].t, again, 1e-6);
    EXPECT_FALSE(all[fired + 1].left);
    EXPECT_NEAR(all[fired + 1].t, again + 0.1, 1e-6);
}

TEST_F(PlayerPlaneTest, TheSightHighlightsWhatItRestsOnAndShowsWhetherTheGunsWouldFire) {
    loadCombatScene();
    Image& marker = *zone->zhunxin;
    frames(2);
    // The sight has three pictures: normal with nothing under it, aim with a target but no finger
    // down, and attack with both.
    EXPECT_EQ(sight().sprite(), plane->sightAim.get());
    EXPECT_EQ(marker.color().a, 1) << "opaque under the sight";
    EXPECT_EQ(plane->lastTarget.get(), zone);
    EXPECT_TRUE(shots().empty()) << "finger up: no bullet";

    // The target slides out of the sight.
    world().findByPath("Target")->transform().setPosition({30, 52, -40});
    // The sight looks for its target once a frame, so the change shows only after a step. Losing
    // the target must also fade the marker that was highlighted.
    frames(1);
    EXPECT_EQ(sight().sprite(), plane->sightNormal.get());
    EXPECT_EQ(marker.color().a, 0.5f);
    EXPECT_FALSE(plane->lastTarget);

    // inTouch follows the finger alone, while inShoot also needs a target under the sight, so this
    // press sets only the first.
    down();
    EXPECT_TRUE(plane->inTouch);
    EXPECT_FALSE(plane->inShoot) << "nothing under the sight";
    world().findByPath("Target")->transform().setPosition({0, 52, -40});
    frames(1);
    EXPECT_EQ(sight().sprite(), plane->sightAttack.get());
    EXPECT_TRUE(plane->inShoot) << "a held finger fires as soon as the sight rests on it";
    // The guns start in the same frame in which the sight finds the target, without a new press.
    EXPECT_EQ(shots().size(), 1u);
}

TEST_F(PlayerPlaneTest, ASightRayOnAColliderWithoutAimTargetCountsAsEmptySky) {
    loadCombatScene();
    // The box stands at z -20, in front of the target at z -40, and takes the sight ray first. The
    // ray must not look past it, so the real target behind goes unnoticed.
    GameObject& stray = spawn("Stray", {0, 52, -20}, "RaycastEnemy");
    addBox(stray, {2, 2, 2}, true);
    log::Capture log;
    down();
    frames(3);
    EXPECT_FALSE(plane->inShoot);
    EXPECT_EQ(sight().sprite(), plane->sightNormal.get());
    EXPECT_EQ(log.count("has no aim target"), 1u) << "said once, not every frame";
}

TEST_F(PlayerPlaneTest, EveryHitWhileAliveReportsTheRemainingFraction) {
    loadCombatScene();
    struct Case {
        std::vector<float> hits;
        std::vector<float> reports;
    };
    // Hit points are held at zero: 30 then 80 reports 0.7 and then 0, not a negative fraction.
    // After 150 the aircraft is dead, and the two hits of 10 that follow report nothing.
    const std::vector<Case> cases = {
        {{30}, {0.7f}}, {{30, 30}, {0.7f, 0.4f}}, {{30, 80}, {0.7f, 0}},
        {{100}, {0}},   {{150, 10, 10}, {0}},
    };
    for (const Case& c : cases) {
        // A fresh aircraft for each case starts with full hit points. It has none of the scene's
        // HUD links, and hits must work without them.
        GameObject& o = spawn("Plane", {0, 100, 0}, "Player");
        o.addComponent<Rigidbody>()->useGravity = false;
        auto* p = o.addComponent<PlayerPlane>();
        std::vector<float> reports;
        p->onHpUpdate.add([&reports](float f) { reports.push_back(f); });
        size_t soundsBefore = soundCount("Audio/playerOnHit");
        for (float h : c.hits)
            p->onAttacked(h);
        ASSERT_EQ(reports.size(), c.reports.size());
        for (size_t i = 0; i < reports.size(); ++i)
            EXPECT_NEAR(reports[i], c.reports[i], 1e-6f);
        EXPECT_EQ(soundCount("Audio/playerOnHit") - soundsBefore, c.reports.size())
            << "a sound for each hit taken while alive";
        world().destroy(o);
        frames(1);
    }
}

TEST_F(PlayerPlaneTest, TwoHitsHalfASecondApartShowTheHitOverlayOnceFromTheFirst) {
    loadCombatScene();
    plane->onAttacked(10);
    EXPECT_TRUE(hitOverlayShown());
    frames(30);
    plane->onAttacked(10);
    // The overlay lasts 4/3 s, which is 80 frames, and 30 + 49 makes 79.
    frames(49);  // 79 frames: just short of 4/3 s from the first hit
    EXPECT_TRUE(hitOverlayShown());
    frames(1);
    EXPECT_FALSE(hitOverlayShown()) << "4/3 s after the first hit, not restarted by the second";
    // If the second hit had started a timer of its own, it would end at frame 110. These frames
    // run to 140, so the overlay is seen to stay hidden past that point.
    frames(60);
    EXPECT_FALSE(hitOverlayShown());
}

TEST_F(PlayerPlaneTest, AfterDeathOnlyTheMissileOverlayStillShows) {
    loadCombatScene();
    std::vector<float> reports;
    plane->onHpUpdate.add([&reports](float f) { reports.push_back(f); });
    plane->onAttacked(100);
    EXPECT_TRUE(plane->isDead);
    // Longer than the 4/3 s for which the killing hit shows its overlay, so an overlay seen later
    // could only come from the next hit.
    runFor(1.5);
    ASSERT_FALSE(hitOverlayShown());
    size_t sounds = soundCount("Audio/playerOnHit");

    plane->onAttacked(10);
    frames(1);
    // The single 0 is the report of the killing hit; the hit on the dead aircraft adds none and
    // does not push the hit points below zero.
    EXPECT_EQ(reports, std::vector<float>{0});
    EXPECT_FALSE(hitOverlayShown());
    EXPECT_EQ(soundCount("Audio/playerOnHit"), sounds);
    EXPECT_EQ(plane->currentHP, 0);

    // Each missile call adds its own timer; the first to finish hides the overlay.
    plane->showMissileHit();
    EXPECT_TRUE(missileOverlayShown());
    frames(30);
    plane->showMissileHit();
    // 30 + 49 frames is one short of the first call's 80. The frame after it hides the overlay
    // although the second call is only 50 frames old.
    frames(49);
    EXPECT_TRUE(missileOverlayShown());
    frames(1);
    EXPECT_FALSE(missileOverlayShown());
}

TEST_F(PlayerPlaneTest, DeathHidesOnlyItsOwnMarkersSilencesTheGunsAndSwingsTheCameraUp) {
    loadCombatScene();
    // An aim target carried by the aircraft itself, with a marker on a canvas of its own.
    GameObject& carried = spawn("Carried", {0, 48, 0}, "Default", &plane->gameObject());
    auto* own = carried.addComponent<FireRaycastTarget>();
    GameObject& canvas = spawn("Canvas", {}, "Default", &carried);
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    GameObject& mark = spawn("Mark", {}, "Default", &canvas);
    mark.addComponent<RectTransform>();
    own->zhunxin = mark.addComponent<Image>();

    down();
    ASSERT_TRUE(plane->inShoot);
    Transform& camera = Camera::main()->transform();
    // The move starts from wherever the camera is at death, so its start must be read before the
    // killing hit.
    const Vec3 s0 = camera.localPosition();
    const Vec3 a0 = camera.localEulerAngles();

    plane->onAttacked(plane->HP);
    EXPECT_FALSE(plane->inTouch);
    EXPECT_FALSE(mark.activeSelf());
    EXPECT_TRUE(zone->zhunxin->gameObject().activeSelf()) << "targets elsewhere keep theirs";

    frames(15);  // a quarter of a second into the half-second move
    EXPECT_FALSE(plane->inShoot);
    // 0.25 s is half of the 0.5 s move. The expected place is the eased fraction at 0.5, applied
    // to position and pitch alike.
    float x = evaluateEase(TweenService::defaultEase, 0.5f);
    EXPECT_TRUE(nearlyEqual(camera.localPosition(),
                            s0 + (PlayerPlane::deathCameraPosition - s0) * x, 1e-3f));
    EXPECT_NEAR(camera.localEulerAngles().x, a0.x + (60 - a0.x) * x, 1e-2f);
    // 35 frames are 0.58 s, past the end of the move, so the camera must now rest exactly on its
    // final pose.
    frames(20);
    EXPECT_TRUE(nearlyEqual(camera.localPosition(), {0, 94, -82}, 1e-3f));
    EXPECT_NEAR(camera.localEulerAngles().x, 60, 1e-2f);
    EXPECT_NEAR(camera.localEulerAngles().y, a0.y, 1e-2f) << "yaw and roll stay";
    EXPECT_NEAR(camera.localEulerAngles().z, a0.z, 1e-2f);

    size_t fired = shots().size();
    Vec3 before = plane->transform().eulerAngles();
    // A new press and drag after death must neither set inTouch nor fire. The rotation cannot be
    // expected to stand still, because the dive keeps turning the aircraft.
    down();
    drag(kCentre + Vec2{160, 160});
    frames(10);
    EXPECT_FALSE(plane->inTouch) << "input is ignored once dead";
    EXPECT_EQ(shots().size(), fired);
    EXPECT_NE(plane->transform().eulerAngles(), before) << "only the dive turns it";
}

TEST_F(PlayerPlaneTest, TheDeathDiveTiltsTheFlightDownAndDoublesItsSpeedAfterThreeSeconds) {
    loadCombatScene();
    // Touching the ground would remove the behaviour and cut the dive short of its three seconds.
    world().findByPath("Ground")->setActive(false);
    plane->onAttacked(plane->HP);
    float lastDrop = 0;
    for (int second = 1; second <= 3; ++second) {
        frames(50, 0.02);
        // The aircraft flies against its facing axis, so the flight direction is the negated
        // forward vector; its y goes from 0 when level to -1 straight down.
        Vec3 flight = -plane->transform().forward();
        // Two seconds in, the nose is within a float's last bit of straight down: on aarch64
        // (whose Bullet rounds the pose differently) it is there exactly.
        EXPECT_TRUE(flight.y < lastDrop || flight.y == -1)
            << "the flight points further down every step, until straight down: " << flight.y;
        lastDrop = flight.y;
    }
    EXPECT_NEAR(plane->failedTime, 3, 1e-4f);
    // The scene's flight speed is 2, and three seconds into the dive it has doubled to 4.
    EXPECT_NEAR(plane->rb->velocity().length(), 2 * 2, 1e-3f);
    EXPECT_TRUE(
        nearlyEqual(plane->rb->velocity().normalized(), -plane->transform().forward(), 1e-3f));
}

TEST_F(PlayerPlaneTest, ACrashDropsTheAircraftLeavesTheCameraWhereItWasAndEndsTheBehaviour) {
    loadCombatScene();
    // A wall across the flight path.
    GameObject& wall = spawn("Wall", {0, 50, -6}, "Ground");
    addBox(wall, {20, 20, 1}, false);
    // Object, camera and body are fetched now, because plane cannot be followed once the crash has
    // removed the behaviour.
    GameObject& aircraft = plane->gameObject();
    Camera* camera = Camera::main();
    Rigidbody* rb = plane->rb.get();
    Vec3 cameraAt;
    Quat cameraFacing;
    // The pose is stored before each frame, so at the end it is the one from just before the
    // crash. At speed 2 a step is 0.04 units, which the tolerance of 0.1 allows for. The 400
    // frames are only an upper limit: 8 s is ample for a wall 6 units ahead.
    for (int i = 0; i < 400 && aircraft.getComponent<PlayerPlane>(); ++i) {
        cameraAt = camera->transform().position();
        cameraFacing = camera->transform().rotation();
        frames(1, 0.02);
    }
    ASSERT_EQ(aircraft.getComponent<PlayerPlane>(), nullptr) << "the behaviour is gone";
    EXPECT_FALSE(world().findByPath("HUD/Sight")->getComponent<Image>()->enabled());
    EXPECT_TRUE(rb->useGravity);
    EXPECT_EQ(camera->gameObject().parentObject(), nullptr);
    EXPECT_TRUE(nearlyEqual(camera->transform().position(), cameraAt, 0.1f));
    EXPECT_LT(angleBetween(camera->transform().rotation(), cameraFacing), 0.5f);
    float y = aircraft.transform().position().y;
    frames(50, 0.02);
    EXPECT_LT(aircraft.transform().position().y, y - 1) << "it falls under gravity";
}

TEST_F(PlayerPlaneTest, EnemyAircraftFlyingThroughDoNotEndTheFlight) {
    loadCombatScene();
    // An enemy body on a collision course: only the ground and missiles end a flight.
    GameObject& enemy = spawn("Enemy", {0, 50, -10}, "Enemy");
    enemy.addComponent<Rigidbody>()->useGravity = false;
    addBox(enemy, {3, 1, 3}, false);
    frames(1, 0.02);
    enemy.getComponent<Rigidbody>()->setVelocity({0, 0, 20});
    // 1.2 s at speed 20 takes the enemy from z -10 to about 14, straight through the aircraft. A
    // collision would slow it or turn it aside before it passed 10.
    frames(60, 0.02);
    EXPECT_GT(enemy.transform().position().z, 10) << "it passed through";
    EXPECT_TRUE(plane->gameObject().getComponent<PlayerPlane>());
    EXPECT_FALSE(plane->rb->useGravity);
}

TEST_F(PlayerPlaneTest, TheFailDialogOpensThreeSecondsAfterDeathOverWhateverShows) {
    loadCombatScene();
    DialogController& controller = dialogs();
    controller.ShowDialog(DialogType::shop, DialogShow::STACK, "");
    plane->onAttacked(plane->HP);
    // 2.9 s and then 0.15 s more bracket the three-second delay: the shop is still on top just
    // before it and the fail dialog just after.
    runFor(2.9);
    EXPECT_EQ(controller.current->dialogType, DialogType::shop);
    runFor(0.15);
    ASSERT_TRUE(controller.current);
    EXPECT_EQ(controller.current->dialogType, DialogType::fail);
    ASSERT_EQ(controller.dialogs.size(), 2u) << "over the shop, which stays";
    EXPECT_EQ(controller.dialogs[0]->dialogType, DialogType::shop);
}

TEST_F(PlayerPlaneTest, ACrashBeforeTheDialogIsDueStillEndsInTheFailDialog) {
    loadCombatScene();
    DialogController& controller = dialogs();
    plane->onAttacked(plane->HP);
    crashIntoAWall();
    // The object outlives the behaviour and is the way to ask whether the crash has happened.
    GameObject& aircraft = plane->gameObject();
    runFor(1);
    ASSERT_EQ(aircraft.getComponent<PlayerPlane>(), nullptr) << "crashed within the 3 s";
    EXPECT_FALSE(controller.current);
    // Counted from death this is 3.05 s. The delay has to run on although the behaviour that began
    // it is gone, and the crash must not restart it.
    runFor(2.05);
    ASSERT_TRUE(controller.current);
    EXPECT_EQ(controller.current->dialogType, DialogType::fail);
}

TEST_F(PlayerPlaneTest, ShotDownTheSightGoesAndTheDeathCameraKeepsLookingDownOnTheDive) {
    loadCombatScene();
    frames(2);
    ASSERT_TRUE(sight().enabled());
    plane->onAttacked(plane->HP);
    frames(2);
    EXPECT_FALSE(sight().enabled());
    // The wreck pitches over more every step; once the camera has moved up, the view from
    // above holds still instead of turning with the dive.
    runFor(0.6);
    const Quat settled = Camera::main()->transform().rotation();
    const Quat wreckAt = plane->transform().rotation();
    runFor(1.5);
    // A crash takes the camera off the aircraft, and it would then hold still in any case. The
    // comparison means something only while the dive goes on.
    ASSERT_NE(plane->gameObject().getComponent<PlayerPlane>(), nullptr) << "still falling";
    EXPECT_GT(angleBetween(plane->transform().rotation(), wreckAt), 3) << "the wreck turned";
    EXPECT_LT(angleBetween(Camera::main()->transform().rotation(), settled), 0.5f);
    EXPECT_LT(Camera::main()->transform().forward().y, -0.5f) << "looking down";
}

TEST_F(PlayerPlaneTest, DragsAfterTheCrashAreDroppedWithoutErrorLines) {
    loadCombatScene();
    GameObject& wall = spawn("Wall", {0, 50, -6}, "Ground");
    addBox(wall, {20, 20, 1}, false);
    GameObject& aircraft = plane->gameObject();
    for (int i = 0; i < 400 && aircraft.getComponent<PlayerPlane>(); ++i)
        frames(1, 0.02);
    ASSERT_EQ(aircraft.getComponent<PlayerPlane>(), nullptr) << "crashed";
    // Capturing begins after the crash, so lines logged by the impact itself are not judged here.
    log::Capture log;
    // The finger keeps steering a wreck: the scene still routes it to the gone behaviour.
    down();
    // Each drag steps a frame and moves 8 px further, so the missing receiver is met 20 times in a
    // row, besides the press and the lift.
    for (int i = 1; i <= 20; ++i)
        drag(kCentre + Vec2{8.0f * i, 0});
    up();
    // Lines below warning level are allowed. The text of an offending line is printed with the
    // failure.
    for (const auto& line : log.lines())
        EXPECT_LT(line.level, log::Level::Warn) << line.text;
    EXPECT_FALSE(log.contains("method call failed"));
}

TEST_F(PlayerPlaneTest, WithoutADialogControllerTheFailDialogIsLoggedNotShown) {
    loadCombatScene();
    log::Capture log;
    plane->onAttacked(plane->HP);
    // No dialogs() call is made here, so when the delay runs out after 3 s there is no controller
    // to ask. The count of one shows that the attempt is made once and not repeated.
    runFor(3.05);
    EXPECT_EQ(log.count("no dialog controller to open the fail dialog"), 1u);
}

}  // namespace
}  // namespace gs
