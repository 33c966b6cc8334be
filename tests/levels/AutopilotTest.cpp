/*
 * Runs the autopilot through real level scenes and checks what it does to the plane, the dialogs
 * and the scene. In each step the autopilot puts in its input first and the engine then runs one
 * frame, so a result can be read from the world as soon as play returns. The tests go from the
 * start gate, through aiming, firing and missiles, to the end dialogs and the two playing styles.
 * A scene has to be loaded before play, and tests that pick a target themselves run one frame
 * first so that the scene is set up.
 */
#include "enemies/EnemyDispatcher.h"
#include "levels/Autopilot.h"
#include "levels/SceneAnimCoverManager.h"
#include "platform/render/Camera.h"
#include "tests/levels/LevelFixture.h"

namespace gs {
namespace {

using test::LevelTest;

class AutopilotTest : public LevelTest {
protected:
    // Frames as `gunsight sim --autopilot` runs them: the autopilot's input, then the frame.
    void play(double seconds) { play(autopilot, seconds); }
    // Takes the pilot as an argument so that a test can drive one of its own, with a chosen style
    // and fresh state, in place of the fixture's.
    void play(Autopilot& pilot, double seconds) {
        const double end = now() + seconds;
        // The small margin absorbs rounding in the summed frame times. Without it, play(pilot,
        // kFrame) could run two frames where one is meant.
        while (now() < end - 1e-9) {
            pilot.beforeFrame();
            engine->frame(kFrame);
        }
    }
    // Looked up on each call, because a scene load replaces the plane and a kept reference would
    // dangle.
    PlayerPlane& plane() { return *world().findFirst<PlayerPlane>(); }

    Autopilot autopilot;
};

TEST_F(AutopilotTest, ItTapsTheWaitingGateAndTheReloadedSceneStartsItsDispatcher) {
    loadScene("GameAir");
    play(0.5);
    size_t loads = 0;
    // One load comes from loadScene and the second from the tap on the gate, so a count of 1 would
    // mean the gate was never pressed.
    for (const auto& e : eventsOf("scene"))
        loads += e["name"] == "GameAir";
    EXPECT_EQ(loads, 2u);
    EXPECT_FALSE(world().findByPath("Gate/TapToStart")->activeSelf());
    EXPECT_TRUE(world().findFirst<EnemyDispatcher>()->canStart);
    EXPECT_EQ(startNames().size(), 2u);
}

TEST_F(AutopilotTest, ItHoldsTheFingerDownAndBringsTheSightOntoTheNearestLiveTarget) {
    loadScene("GameLand");
    frames(1);
    const Vec3 eye = Camera::main()->transform().position();
    FireRaycastTarget* nearest = nullptr;
    for (FireRaycastTarget* t : world().findAll<FireRaycastTarget>())
        if (!nearest || distance(eye, t->transform().position()) <
                            distance(eye, nearest->transform().position()))
            nearest = t;
    ASSERT_NE(nearest, nullptr);

    // The level opens with the sight among the targets: half a second brings it on, before
    // the first bullets have flown far enough to kill.
    play(0.5);
    EXPECT_EQ(autopilot.currentTarget(), nearest);
    EXPECT_TRUE(plane().inTouch);
    EXPECT_EQ(plane().lastTarget.get(), nearest) << "the sight ray rests on it";
    EXPECT_TRUE(plane().inShoot);
    const Vec3 onScreen = Camera::main()->worldToScreenPoint(nearest->transform().position());
    EXPECT_NEAR(onScreen.x, 400, 2);
    EXPECT_NEAR(onScreen.y, 300, 2);
}

TEST_F(AutopilotTest, ItsShotsDestroyGroundTargetsAndItMovesOnToTheNext) {
    // A later loop, where every target of the scene stands: more than six seconds' work.
    PrefManager::setCurrentLevel(3 * 4);
    loadScene("GameLand");
    frames(1);
    LandController* controller = world().findFirst<LandController>();
    const size_t standing = controller->allTarget.size();
    play(6);
    EXPECT_LT(controller->allTarget.size(), standing);
    EXPECT_NE(autopilot.currentTarget(), nullptr);
}

TEST_F(AutopilotTest, TheFingerComesOffOnceADialogIsOpen) {
    loadScene("GameLand");
    play(1);
    ASSERT_TRUE(plane().inTouch);
    DialogController::instance->ShowDialog(DialogType::win, DialogShow::OVER_CURRENT, "");
    play(0.1);
    EXPECT_FALSE(plane().inTouch);
    EXPECT_FALSE(plane().inShoot);
}

TEST_F(AutopilotTest, ItSightsAnIncomingMissileWhoseAimTargetSitsOnItsRoot) {
    loadScene("GameLand");
    frames(1);
    const Transform& view = Camera::main()->transform();
    // Placed 40 units straight ahead of the camera, so it is in view and closer than the ground
    // targets.
    GameObject* missile = world().instantiate(Templates::load("EnemyPlane/EnemyMissile"),
                                              view.position() + view.forward() * 40, Quat{});
    FireRaycastTarget* aim = missile->getComponent<FireRaycastTarget>();
    ASSERT_NE(aim, nullptr);
    // The missile's root is on another layer than the enemy raycast one, so a search by that layer
    // on the root would miss it.
    ASSERT_NE(missile->layer(), Layers::nameToLayer(TagLayers::layerRaycastEnemy));
    play(0.1);
    EXPECT_EQ(autopilot.currentTarget(), aim) << "nearer than any ground target";
}

TEST_F(AutopilotTest, ItReadsAnEndDialogForTwoSecondsThenPressesItsButton) {
    struct Case {
        DialogType type;
        int levelAfter;
    };
    // Winning moves level 0 on to level 1, which is GameLand. Losing keeps level 0, whose scene is
    // GameAir, although the dialog was opened over GameLand: retry goes by the stored level.
    for (const Case& c : {Case{DialogType::win, 1}, Case{DialogType::fail, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        PrefManager::setCurrentLevel(0);
        loadScene("GameLand");
        play(0.5);
        DialogController::instance->ShowDialog(c.type, DialogShow::OVER_CURRENT, "");
        // The two checks stand on either side of the two-second wait: 1.8 s is too early for the
        // press, and 1.8 + 0.4 = 2.2 s is past it.
        play(1.8);
        EXPECT_FALSE(SceneAnimCoverManager::Instance->isAnimating);
        play(0.4);
        EXPECT_TRUE(SceneAnimCoverManager::Instance->isAnimating) << "next or retry was pressed";
        play(1.5);
        EXPECT_EQ(SceneManager::activeSceneName(), c.levelAfter == 1 ? "GameLand" : "GameAir");
        EXPECT_EQ(PrefManager::getCurrentLevel(), c.levelAfter);
    }
}

// A first-time player: the hand starts to steer later than the human style's, and over a
// stretch of firing the finger comes off the screen and goes down again.
TEST_F(AutopilotTest, TheNoviceReactsLaterThanTheHumanStyleAndLiftsItsFingerNowAndThen) {
    // Gives the time from the first frame until the plane's angles change. The five-second cap
    // ends the loop if the pilot never steers.
    auto firstTurn = [&](Autopilot::Style style) {
        loadScene("GameLand");
        frames(1);
        Autopilot pilot(style);
        const Vec3 before = plane().transform().localEulerAngles();
        const double start = now();
        while (distance(plane().transform().localEulerAngles(), before) < 1e-4f &&
               now() - start < 5)
            play(pilot, kFrame);
        return now() - start;
    };
    const double human = firstTurn(Autopilot::Style::human);
    const double novice = firstTurn(Autopilot::Style::novice);
    EXPECT_GE(novice, human + 0.2);

    loadScene("GameLand");
    frames(1);
    Autopilot pilot(Autopilot::Style::novice);
    int lifts = 0;
    bool wasDown = false;
    // Runs 1200 frames and counts a lift where the finger was down after one frame and up after
    // the next, so a long pause still counts once.
    for (int i = 0; i < 60 * 20; ++i) {
        play(pilot, kFrame);
        if (wasDown && !plane().inTouch)
            ++lifts;
        wasDown = plane().inTouch;
    }
    EXPECT_GE(lifts, 2);
    EXPECT_LE(lifts, 7);
    EXPECT_TRUE(Autopilot::styleNamed("novice") == Autopilot::Style::novice);
    EXPECT_FALSE(Autopilot::styleNamed("sideways"));
}

}  // namespace
}  // namespace gs
