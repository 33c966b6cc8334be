/*
 * Drives whole level scenes through the fixture and checks what happens around the start and end
 * of a level: the persistent root, music, start events, the tap gate, the health bar and the
 * closing dialogs. A typical test loads a scene, runs a few frames so that its objects can set
 * themselves up, acts on it, and then reads the world or the recorded events. Those events pile up
 * over a test, so counts cover it from its beginning unless the list is cleared. Pointers into a
 * scene are fetched again after a reload, while the persistent root is expected to keep its
 * address.
 */
#include "enemies/EnemyDispatcher.h"
#include "levels/AirController.h"
#include "levels/DontDestroy.h"
#include "levels/LevelHud.h"
#include "monetization/ads/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/PrefManager.h"
#include "services/SoundManager.h"
#include "tests/levels/LevelFixture.h"

#include <limits>

namespace gs {
namespace {

using test::LevelTest;

class LevelStartTest : public LevelTest {
protected:
    AirController* air() { return world().findFirst<AirController>(); }
    // Gives null both for a missing object and for an object without the gate component, so one
    // null check in a test covers the two.
    TapToStart* gateIn(std::string_view path) {
        GameObject* o = world().findByPath(path);
        return o ? o->getComponent<TapToStart>() : nullptr;
    }
    // A finger tap in the middle of the screen, where the level scenes' gate lies.
    void tap() {
        // Both events are queued before the single frame runs, so the press and the release are
        // handled within one frame.
        Input::pushPointer({PointerEvent::Kind::Down, {400, 300}});
        Input::pushPointer({PointerEvent::Kind::Up, {400, 300}});
        frames(1);
    }
    // Adds the comparison result, 0 or 1, for each recorded scene event. Loads made earlier in the
    // same test count too: one loadScene followed by a reload through the gate gives 2.
    size_t sceneLoads(std::string_view name) const {
        size_t n = 0;
        for (const auto& e : eventsOf("scene"))
            n += e["name"] == name;
        return n;
    }
};

// The address taken from the first scene is compared after three more loads, one of them of the
// same scene again. A root that was replaced by an equal one would fail on the address, and a
// second root beside it on the count of 1.
TEST_F(LevelStartTest, OnePersistentRootLivesThroughEveryLaterLevelScene) {
    loadScene("GameLand");
    frames(2);
    GameObject* root = BaseController::dontDestroyInstance.get();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isKeptAcrossScenes());
    for (std::string_view next : {"GameAir", "GameLand", "GameRotate"}) {
        SCOPED_TRACE(next);
        loadScene(next);
        frames(2);
        EXPECT_EQ(BaseController::dontDestroyInstance.get(), root);
        EXPECT_EQ(world().findAll<DontDestroy>().size(), 1u);
    }
    // Counted over the four scene loads of this test together, so one spawn means that the later
    // controllers found the existing root and made none.
    EXPECT_EQ(spawnsOf("Levels/DontDestroy").size(), 1u);
    // It carries the dialog controller, so a level started by name can open its dialogs.
    ASSERT_TRUE(DialogController::instance);
    EXPECT_EQ(&DialogController::instance->gameObject().root(), root);
}

// The static handle outlives the object it points to, so the next controller has to notice that
// the object is gone and not merely that the handle was once set. Two spawns with one survivor
// show that the replacement was made exactly once.
TEST_F(LevelStartTest, APersistentRootThatWasDestroyedIsMadeAgainByTheNextController) {
    loadScene("GameLand");
    frames(1);
    GameObject* first = BaseController::dontDestroyInstance.get();
    ASSERT_NE(first, nullptr);
    world().destroy(*first);
    loadScene("GameLand");
    frames(1);
    EXPECT_TRUE(BaseController::dontDestroyInstance);
    EXPECT_EQ(spawnsOf("Levels/DontDestroy").size(), 2u);
    EXPECT_EQ(world().findAll<DontDestroy>().size(), 1u);
}

// A missing template is reported and survived: the instance handle stays empty, the log names the
// controller's object, and the music is still started.
TEST_F(LevelStartTest, AControllerWithoutARootTemplateSaysSoAndStillSetsTheMusic) {
    log::Capture logs;
    loadBuilt("Bare", [](World& w) { w.createObject("C")->addComponent<BaseController>(); });
    EXPECT_FALSE(BaseController::dontDestroyInstance);
    EXPECT_TRUE(logs.contains("controller 'C': no DontDestroy template"));
    EXPECT_EQ(musicOps(), std::vector<std::string>{"play"});
}

// The three scenes run loud, quiet, loud. The list of operations has one entry per scene, so a
// scene also must not repeat or add a switch of its own.
TEST_F(LevelStartTest, EachSceneSwitchesTheMusicAsItsControllerSays) {
    auto scene = [this](bool music) {
        loadBuilt(music ? "Loud" : "Quiet",
                  [music](World& w) { addController<BaseController>(w, music); });
        frames(1);
        return SoundManager::Instance().bgAudioSource()->isPlaying();
    };
    EXPECT_TRUE(scene(true));
    EXPECT_FALSE(scene(false)) << "a scene without music silences the previous scene's";
    EXPECT_TRUE(scene(true));
    EXPECT_EQ(musicOps(), (std::vector<std::string>{"play", "stop", "play"}));
}

// Stored levels count from 0 and reported names from 1, so a stored 9 becomes Level10. The largest
// int is among the cases because adding 1 to it would overflow; it has to read as level 0 first,
// which gives Level1. 999999 is still in range and gives Level1000000.
TEST_F(LevelStartTest, TheStartEventNamesTheStoredLevelNumberPlusOne) {
    struct Case {
        std::string_view scene;
        int level;
        std::string name;
    };
    const Case cases[] = {{"GameAir", 0, "Level1"},
                          {"GameAir", 9, "Level10"},
                          {"GameLand", 0, "Level1"},
                          {"GameLand", 9, "Level10"},
                          // Stored values out of range read as the first level.
                          {"GameAir", std::numeric_limits<int>::max(), "Level1"},
                          {"GameLand", -1, "Level1"},
                          {"GameLand", 999999, "Level1000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " in " + std::string(c.scene));
        // Drops the start events of the previous case, so that exactly one name is left to
        // compare.
        events.clear();
        PrefManager::setCurrentLevel(c.level);
        loadScene(c.scene);
        frames(2);
        EXPECT_EQ(startNames(), std::vector<std::string>{c.name});
    }
}

// The tap does not release the dispatcher it finds: it sets the static flag and reloads the scene,
// and the gate of the new scene sees the flag, clears it, hides itself and lets the new dispatcher
// start. Hence two loads and two start events for one tap. The flag has to be cleared there, or
// the next scene would skip its gate.
TEST_F(LevelStartTest, ATapThroughTheGateReloadsOnceReportsTwoStartsAndReleasesTheNewDispatcher) {
    loadScene("GameAir");
    frames(5);
    ASSERT_NE(gateIn("Gate/TapToStart"), nullptr);
    EXPECT_TRUE(world().findByPath("Gate/TapToStart")->activeSelf());
    EXPECT_FALSE(world().findFirst<EnemyDispatcher>()->canStart);
    EXPECT_EQ(startNames().size(), 1u);

    tap();
    frames(5);
    EXPECT_EQ(sceneLoads("GameAir"), 2u);
    EXPECT_EQ(startNames(), (std::vector<std::string>{"Level1", "Level1"}));
    EXPECT_FALSE(TapToStart::start) << "cleared by the reloaded scene's gate";
    EXPECT_FALSE(world().findByPath("Gate/TapToStart")->activeSelf());
    // Looked up again because the reload replaced the scene that held the earlier dispatcher.
    EnemyDispatcher* fresh = world().findFirst<EnemyDispatcher>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->canStart);

    // Nothing reloads again, and the next scene loaded by other means shows its gate.
    frames(30);
    EXPECT_EQ(sceneLoads("GameAir"), 2u);
    loadScene("GameAir");
    frames(1);
    EXPECT_TRUE(world().findByPath("Gate/TapToStart")->activeSelf());
    EXPECT_FALSE(world().findFirst<EnemyDispatcher>()->canStart);
}

// The first block of checks runs straight after the press, before a frame has passed, so the flag
// is still set; two frames later the reloaded scene has consumed it.
TEST_F(LevelStartTest, AGateWithoutADispatcherStillHidesAndReloadsOnTheFirstTap) {
    loadScene("GameAir");
    frames(2);
    TapToStart* gate = gateIn("Gate/TapToStart");
    ASSERT_NE(gate, nullptr);
    // Kept before the link is cut, to show that the gate did not reach the dispatcher another way.
    // It belongs to the old scene and must not be used once the frames below have reloaded it.
    EnemyDispatcher* dispatcher = gate->enemyDispatcher.get();
    gate->enemyDispatcher = nullptr;
    gate->gameObject().getComponent<Button>()->press();
    EXPECT_FALSE(gate->gameObject().activeSelf());
    EXPECT_FALSE(dispatcher->canStart);
    EXPECT_TRUE(TapToStart::start);
    frames(2);
    EXPECT_EQ(sceneLoads("GameAir"), 2u);
    EXPECT_FALSE(TapToStart::start);
}

// The flag is static and would outlive a refused load. If it stayed set, the gate of the next
// scene would take it for its own tap and hide at once. The gate that was pressed stays hidden
// even though no reload follows.
TEST_F(LevelStartTest, AReloadThatIsRefusedLeavesNoTapBehindForTheNextGate) {
    auto gateScene = [](World& w) {
        GameObject* o = w.createObject("Gate");
        o->addComponent<Button>();
        o->addComponent<TapToStart>();
    };
    log::Capture logs;
    loadBuilt("OutsideTheBuild", gateScene);
    world().findByPath("Gate")->getComponent<Button>()->press();
    EXPECT_TRUE(logs.contains("scene load refused"));
    EXPECT_FALSE(world().findByPath("Gate")->activeSelf());
    EXPECT_FALSE(TapToStart::start);
    loadBuilt("Another", gateScene);
    EXPECT_TRUE(world().findByPath("Gate")->activeSelf()) << "the next gate waits for its tap";
}

TEST_F(LevelStartTest, TheHealthBarShowsTheShareOfHitPointsLeft) {
    loadScene("GameAir");
    frames(1);
    Image* bar = air()->playerHP.get();
    ASSERT_NE(bar, nullptr);
    // A wrong value is put in first, so that the full bar after the second load cannot be a
    // leftover.
    bar->setFillAmount(0.2f);
    loadScene("GameAir");
    frames(1);
    // The first bar went with its scene, so the pointer has to be read from the new controller.
    bar = air()->playerHP.get();
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1) << "full when the level starts";
    PlayerPlane* plane = air()->playerPlane.get();
    // A hit of 30 leaves 0.7 of the bar, which makes 100 hit points at the start. The hit of 500
    // goes far past what is left, and the bar has to stop at 0 instead of going negative.
    plane->onAttacked(30);
    EXPECT_NEAR(bar->fillAmount(), 0.7f, 1e-6f);
    plane->onAttacked(500);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0);
}

// Brackets the delay from both sides: nothing at 2.9 seconds, one dialog by 3.1. The spawn time
// itself may be off by one frame, since a dialog can only appear on a frame.
TEST_F(LevelStartTest, TheWinDialogOpensThreeSecondsAfterTheDispatcherCompletes) {
    loadScene("GameAir");
    frames(2);
    const double done = now();
    air()->onComplete();
    runUntil(done + 2.9);
    EXPECT_TRUE(spawnsOf("Dialogs/win").empty());
    runUntil(done + 3.1);
    auto wins = spawnsOf("Dialogs/win");
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_NEAR(wins[0]["t"].get<double>() - done, 3, kFrame + 1e-6);
    EXPECT_TRUE(DialogController::instance->IsDialogShowing(DialogType::win));
}

// The aircraft falls one second into the three-second wait. Running on to eight seconds goes well
// past the moment the win dialog was due, so a win that was merely late would be caught as well.
TEST_F(LevelStartTest, APlayerShotDownBeforeTheWinDialogIsDueGetsOnlyTheFailDialog) {
    loadScene("GameAir");
    frames(2);
    const double done = now();
    air()->onComplete();
    runUntil(done + 1);
    air()->playerPlane->onAttacked(1000);
    runUntil(done + 8);
    EXPECT_TRUE(spawnsOf("Dialogs/win").empty());
    EXPECT_EQ(spawnsOf("Dialogs/fail").size(), 1u);
}

// Once the player's aircraft is down the fight is over for the player: the zone the sight
// rested on is no longer lit as if aimed at, and the HUD keeps the count it had, where the sky
// behind the fail dialog went on sending aircraft and the count ran down.
TEST_F(LevelStartTest, AfterThePlayersDeathTheMarkersAndTheHudStandStill) {
    loadScene("GameAir");
    frames(2);
    // Releases the dispatcher directly, without the tap and the reload it causes, so the scene
    // objects fetched below stay the ones in play.
    world().findFirst<EnemyDispatcher>()->canStart = true;
    runFor(3);
    GameObject* enemy = world().createObject("Enemy");
    FireRaycastTarget& zone = addZone(*enemy, {0, 0, 0});
    GameObject* mark = world().createObject("Mark");
    mark->addComponent<RectTransform>();
    zone.zhunxin = mark->addComponent<Image>();
    PlayerPlane* plane = air()->playerPlane.get();
    // Sets by hand the state the sight leaves when it rests on a zone: the marker lit and the zone
    // remembered as the last target. The fatal hit then has a lit marker to put back.
    zone.updateColor(true);
    plane->lastTarget = &zone;
    plane->onAttacked(1000);
    EXPECT_FLOAT_EQ(zone.zhunxin->color().a, 0.5f) << "the marker of a zone not aimed at";

    Text* left = world().findFirst<LevelHud>()->left->gameObject().getComponent<Text>();
    const std::string atDeath = left->text();
    runFor(20);
    EXPECT_EQ(left->text(), atDeath);
}

// The gate's words and picture keep clear of the sight and of the banner's strip on a level
// that has a banner; lifted with the banner, "Tap to start" sat on the crosshair.
TEST_F(LevelStartTest, TheGateKeepsClearOfTheSightWithAndWithoutABanner) {
    // The lambda returns a value, and a fatal gtest assertion needs a function returning void. A
    // missing object is therefore recorded as a failure and an empty rectangle is returned, so the
    // test goes on without a null access.
    auto rectOf = [&](std::string_view path) {
        GameObject* o = world().findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->getComponent<RectTransform>()->screenRect() : Rect{};
    };
    // Two rectangles are apart when one lies wholly to one side of the other on either axis. Edges
    // that just touch count as apart.
    auto apart = [](const Rect& a, const Rect& b) {
        return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
               b.y + b.height <= a.y;
    };
    for (int level : {0, 3}) {
        SCOPED_TRACE(level);
        PrefManager::setCurrentLevel(level);
        loadScene("GameAir");
        frames(2);
        const Rect sight = rectOf("HUD/Sight");
        // Level 0 runs without a banner and level 3 with one, which the next check confirms, so
        // neither half of the test can pass by having the wrong setup. The 160 is measured on a
        // layout 720 high and is scaled below: on a screen 600 high it comes to about 133 pixels.
        const float banner = AdsManager::Instance().isbannerEnabled() ? 160.0f : 0.0f;
        EXPECT_EQ(banner > 0, level == 3);
        for (const char* path : {"Gate/TapToStart/Label", "Gate/TapToStart/Picture"}) {
            SCOPED_TRACE(path);
            const Rect r = rectOf(path);
            EXPECT_TRUE(apart(r, sight));
            EXPECT_GE(r.y, banner * static_cast<float>(Screen::height()) / 720.0f);
        }
    }
}

}  // namespace
}  // namespace gs
