/*
 * Checks aim targets on their own, without bullets: how their markers follow the view, how damage
 * kills them, and what the spawned effects do afterwards, from riding on an owner to shaking the
 * camera and removing themselves. Targets come either from the template fixture or from
 * zoneWithMarkers, which builds one in code so that the marker mode can be chosen. Tests call
 * onAttacked, updateColor and hideUI directly, then step frames, because markers are placed and
 * dead zones removed while a frame runs. Recorded spawns tell how many effects were made and
 * where, and the live object tree tells what they hang on.
 */
#include "combat/CameraShaker.h"
#include "platform/core/Log.h"
#include "platform/data/Templates.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/combat/CombatFixture.h"

#include <algorithm>
#include <vector>

namespace gs {
namespace {

using test::CombatTest;

class FireRaycastTargetTest : public CombatTest {
protected:
    // The aim-target fixture at `at`: its zone, with the screen marker on a canvas below it.
    FireRaycastTarget& fixture(Vec3 at) {
        // The zone may sit below the instantiated object, so callers reach the whole fixture
        // through root() when they move or destroy it.
        GameObject* o =
            world().instantiate(Templates::load("Combat/AimTargetFixture"), at, Quat::identity());
        return *o->getComponentInChildren<FireRaycastTarget>();
    }

    // A zone built in code with a screen marker and a world arrow.
    FireRaycastTarget& zoneWithMarkers(Vec3 at, bool useScreenPos) {
        // The mode is set before the first frame. Both marker kinds are always attached, so a test
        // can see that the one outside its mode stays put.
        GameObject& z = spawn("Zone", at);
        auto* t = z.addComponent<FireRaycastTarget>();
        t->useScreenPos = useScreenPos;
        GameObject& canvas = spawn("Canvas", at, "Default", &z);
        canvas.addComponent<RectTransform>();
        canvas.addComponent<Canvas>();
        GameObject& mark = spawn("Mark", at, "Default", &canvas);
        // An offset of (5, 5) serves as a trace: if it is still there after some frames, nothing
        // has placed the marker.
        mark.addComponent<RectTransform>()->setAnchoredPosition({5, 5});
        t->zhunxin = mark.addComponent<Image>();
        // Three different channel values would reveal a fade that touched the colour and not just
        // the alpha.
        t->zhunxin->setColor({1, 0.2f, 0.3f, 1});
        GameObject& arrow = spawn("Arrow", at + Vec3{0, 2, 0}, "Default", &z);
        t->arrow = arrow.addComponent<Image>();
        return *t;
    }

    size_t smokes() const { return spawnsOf("Combat/Effects/Smoke").size(); }
    size_t explosions() const { return spawnsOf("Combat/Effects/Explosion").size(); }
};

TEST_F(FireRaycastTargetTest, TheScreenMarkerFollowsTheZoneAtScaleInverseToItsDistance) {
    makeCamera({0, 0, 0});
    struct Case {
        Vec3 at;
        float scale;
    };
    // The scale is 280 divided by the straight distance, not the depth: the last zone is 144.6
    // units away at depth 140, so it gets 1.94 where depth alone would give 2.
    const std::vector<Case> cases = {{{0, 0, 140}, 2},
                                     {{0, 0, 280}, 1},
                                     {{0, 0, 560}, 0.5f},
                                     {{30, -20, 140}, 280 / Vec3{30, -20, 140}.length()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        FireRaycastTarget& t = fixture(c.at);
        frames(1);
        Image& marker = *t.zhunxin;
        EXPECT_NEAR(marker.transform().localScale().x, c.scale, 1e-4f);
        EXPECT_NEAR(marker.transform().localScale().z, c.scale, 1e-4f);
        Vec3 projected = Camera::main()->worldToScreenPoint(c.at);
        Vec2 shown = marker.gameObject().getComponent<RectTransform>()->screenPosition();
        EXPECT_NEAR(shown.x, projected.x, 1e-2f);
        EXPECT_NEAR(shown.y, projected.y, 1e-2f);
        // Destroying the zone alone would leave the rest of the fixture in the scene for the next
        // case.
        world().destroy(t.gameObject().root());
        frames(1);
    }
}

TEST_F(FireRaycastTargetTest, EachMarkerKindMovesOnlyInItsOwnModeButBothFadeAndHide) {
    // The camera looks down at the zones from above and behind.
    makeCamera({0, 20, -30}, Vec3{0.5f, -0.5f, 1}.normalized());
    for (bool screen : {true, false}) {
        SCOPED_TRACE(screen);
        FireRaycastTarget& t = zoneWithMarkers({0, 0, 40}, screen);
        Transform& mark = t.zhunxin->transform();
        Transform& arrow = t.arrow->transform();
        frames(2);
        EXPECT_EQ(t.zhunxin->color(), (Color{1, 0.2f, 0.3f, 0.5f})) << "half transparent at start";
        EXPECT_EQ(t.arrow->color().a, 0.5f);
        if (screen) {
            // Leaving its starting offset proves that the marker was placed; the exact projection
            // is checked by the test above.
            EXPECT_NE(mark.localPosition(), (Vec3{5, 5, 0}));
            EXPECT_EQ(arrow.rotation(), Quat::identity()) << "the arrow is never turned";
        } else {
            EXPECT_EQ(mark.localPosition(), (Vec3{5, 5, 0})) << "never moved";
            EXPECT_EQ(mark.localScale(), Vec3::one()) << "never scaled";
            // The camera looks along (0.5, -0.5, 1); reversed and with the height dropped this is
            // (-0.5, 0, -1). The arrow copies the view direction and does not aim at the camera's
            // position, which would give (0, 0, -1) from here.
            Vec3 facing = arrow.forward();
            EXPECT_TRUE(nearlyEqual(facing, Vec3{-0.5f, 0, -1}.normalized(), 1e-4f))
                << "it faces back toward the viewer, turned about the vertical only";
        }
        // Fading and hiding reach both images whatever the mode, so they are checked outside the
        // branch.
        t.updateColor(true);
        EXPECT_EQ(t.zhunxin->color(), (Color{1, 0.2f, 0.3f, 1}));
        EXPECT_EQ(t.arrow->color().a, 1);
        t.hideUI();
        EXPECT_FALSE(t.zhunxin->gameObject().activeSelf());
        EXPECT_FALSE(t.arrow->gameObject().activeSelf());
        world().destroy(t.gameObject());
        frames(1);
    }
}

TEST_F(FireRaycastTargetTest, DamageUpToItsHitPointsKillsItWithTheEffectsItHas) {
    struct Case {
        const char* name;
        bool anchor, smoke, explosion;
        size_t smokes, explosions;
    };
    // Smoke needs both its template and an anchor to hang on, while the explosion depends on its
    // template alone. The cases with one half missing must still die normally.
    const std::vector<Case> cases = {
        {"everything", true, true, true, 1, 1},
        {"anchor without smoke", true, false, true, 0, 1},
        {"smoke without anchor", false, true, true, 0, 1},
        {"no effects at all", false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& owner = spawn("Owner", {3, 4, 5});
        GameObject& anchor = spawn("SmokeAnchor", {3, 5, 5}, "Default", &owner);
        GameObject& z = spawn("Zone", {3, 4, 6}, "Default", &owner);
        auto* t = z.addComponent<FireRaycastTarget>();
        if (c.anchor)
            t->smokeEffectAnchor = &anchor;
        if (c.smoke)
            t->smokeEffectTemplate = Templates::load("Combat/Effects/Smoke");
        if (c.explosion)
            t->explodeEffectTemplate = Templates::load("Combat/Effects/Explosion");
        std::vector<FireRaycastTarget*> dead;
        t->onDead.add([&dead](FireRaycastTarget& d) { dead.push_back(&d); });
        // Spawns of earlier cases stay in the record, so only the difference belongs to this one.
        size_t smokesBefore = smokes(), explosionsBefore = explosions();
        log::Capture log;

        // 100 - 60 leaves 40, then 40 more reaches exactly 0 and must already kill. The zone
        // object still exists for the third hit, which may neither report a second death nor spawn
        // effects again.
        t->onAttacked(60);
        EXPECT_TRUE(dead.empty());
        EXPECT_EQ(t->Hp, 40);
        t->onAttacked(40);  // exactly the rest: zero counts as dead
        ASSERT_EQ(dead, std::vector<FireRaycastTarget*>{t});
        t->onAttacked(40);  // a second bullet of the same step
        EXPECT_EQ(dead.size(), 1u) << "a zone dies once";

        EXPECT_EQ(smokes() - smokesBefore, c.smokes);
        EXPECT_EQ(explosions() - explosionsBefore, c.explosions);
        // This line is logged once with each explosion and not at all when there is none.
        EXPECT_EQ(log.count("aaaa"), c.explosions);
        if (c.smokes) {
            ASSERT_EQ(anchor.childCount(), 1u);
            EXPECT_EQ(anchor.child(0).name(), "Smoke");
            EXPECT_TRUE(nearlyEqual(anchor.child(0).transform().localPosition(), Vec3{}));
        }
        if (c.explosions) {
            // The explosion appears at the zone, z 6, and not at its owner, z 5.
            auto boom = spawnsOf("Combat/Effects/Explosion").back();
            EXPECT_EQ(boom["pos"], (nlohmann::json{3, 4, 6}));
        }
        // Taken after the death, this Ref is still valid because destruction is deferred; one
        // frame later it must read as empty.
        Ref<GameObject> gone(&z);
        EXPECT_TRUE(gone) << "removal waits for the end of the frame";
        frames(1);
        EXPECT_FALSE(gone);
        world().destroy(owner);
        frames(1);
    }
}

TEST_F(FireRaycastTargetTest, TheExplosionStandsFreeAndTheSmokeRidesWithItsOwner) {
    FireRaycastTarget& t = fixture({0, 0, 20});
    // Fetched before the kill: the frame below removes the zone, and t must not be used after
    // that.
    GameObject& owner = t.gameObject().root();
    t.onAttacked(t.Hp);
    frames(1);
    GameObject* smoke = owner.findByPath("SmokeAnchor/Smoke");
    ASSERT_TRUE(smoke);
    // Searching only the scene's root objects makes finding the explosion the proof that it has no
    // parent.
    GameObject* boom = nullptr;
    Scene& scene = world().activeScene();
    for (size_t i = 0; i < scene.rootCount(); ++i)
        if (scene.root(i).name() == "Explosion")
            boom = &scene.root(i);
    ASSERT_TRUE(boom) << "the explosion has no parent";
    owner.transform().setPosition({10, 0, 20});
    // The anchor stands one unit above the owner, so the smoke moves to (10, 1, 20) with it while
    // the explosion stays where the zone died.
    EXPECT_TRUE(nearlyEqual(smoke->transform().position(), {10, 1, 20}));
    EXPECT_TRUE(nearlyEqual(boom->transform().position(), {0, 0, 20}));
}

TEST_F(FireRaycastTargetTest, AHitThatDoesNotKillMakesTheMarkerJumpForAMoment) {
    makeCamera({0, 0, 0});
    FireRaycastTarget& t = fixture({0, 0, 140});
    frames(1);
    Image& marker = *t.zhunxin;
    // Read after a frame, because the marker gets its distance scale only while frames run; at 140
    // units that is 2.
    const float rest = marker.transform().localScale().x;
    t.onAttacked(10);
    frames(1);
    EXPECT_NEAR(marker.transform().localScale().x, rest * FireRaycastTarget::hitFlashScale, 1e-3f);
    // The two extra frames keep the check clear of the frame in which the flash ends.
    runFor(FireRaycastTarget::hitFlashTime + 2 * kFrame);
    EXPECT_NEAR(marker.transform().localScale().x, rest, 1e-3f);
}

TEST_F(FireRaycastTargetTest, ExplosionsShakeTheMountedCameraNearerHarderAndItSettlesBack) {
    GameObject& mount = spawn("Mount", {0, 0, 0});
    GameObject& eye = spawn("Eye", {0, 0, 0}, "Default", &mount);
    eye.transform().setLocalPosition({0, 2.5f, -10});
    auto* camera = eye.addComponent<Camera>();
    camera->isMain = true;
    frames(1);
    // The shake is measured in the mount's space against this position, so it must be taken before
    // the first explosion.
    const Vec3 rest = eye.transform().localPosition();
    // Far enough away, a blast only nudges the view; close by it shakes it.
    auto strongest = [&](Vec3 at) {
        world().instantiate(Templates::load("Combat/Effects/Explosion"), at, Quat::identity());
        float most = 0;
        // Sixty frames are one second, which finds the peak and also gives the shake time to die
        // down before the next blast is measured.
        for (int i = 0; i < 60; ++i) {
            frames(1);
            most = std::max(most, distance(eye.transform().localPosition(), rest));
        }
        return most;
    };
    // The blasts are about 30 and 610 units from the eye. The near one must stay within the
    // shaker's travel limit and the far one below half of the near one.
    const float near = strongest({0, 0, 20});
    EXPECT_NEAR(distance(eye.transform().localPosition(), rest), 0, 1e-5f) << "settled back";
    const float far = strongest({0, 0, 600});
    EXPECT_GT(near, 0.02f);
    EXPECT_LT(far, near * 0.5f);
    EXPECT_LE(near, CameraShaker::travel + 1e-4f);
    // A camera taken off its mount (the death camera) is left alone.
    eye.transform().setParent(nullptr, true);
    // Without a parent the world position is what counts. The next blast is nearer than the
    // earlier ones, so a shake that still reached this camera would show.
    const Vec3 free = eye.transform().position();
    strongest({0, 0, 10});
    EXPECT_TRUE(nearlyEqual(eye.transform().position(), free, 1e-5f));
}

TEST_F(FireRaycastTargetTest, ShortEffectsClearThemselvesAwayWhileTheSmokeBurnsOn) {
    struct Case {
        const char* path;
        double gone;  // seconds after which the effect has removed itself; 0: never
    };
    const std::vector<Case> cases = {{"Combat/Effects/BulletHit", 0.5},
                                     {"Combat/Effects/MuzzleFlash", 0.15},
                                     {"Combat/Effects/Explosion", 1.5},
                                     {"Combat/Effects/Smoke", 0}};
    std::vector<Ref<GameObject>> made;
    for (const Case& c : cases)
        made.emplace_back(world().instantiate(Templates::load(c.path), {}, Quat::identity()));
    for (double t = 0; t < 3; t += kFrame) {
        frames(1);
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].path);
            // Nothing is asserted within two frames of a deadline, as the removing frame may fall
            // on either side. For 0.5 s the effect must exist before 0.467 s and be gone after
            // 0.533 s.
            bool due = cases[i].gone > 0 && t > cases[i].gone + 2 * kFrame;
            if (due) {
                EXPECT_FALSE(made[i]);
            } else if (cases[i].gone == 0 || t < cases[i].gone - 2 * kFrame) {
                EXPECT_TRUE(made[i]);
            }
        }
    }
}

}  // namespace
}  // namespace gs
