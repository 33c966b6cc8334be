/*
 * Pauses a running level in the ways a player or the platform can, and checks the pause panel with
 * its controls. The setup leaves a level in play with the first-time help already dismissed; tests
 * then send keys, clicks or raw pointer events, run frames, and read the dialog state, the time
 * scale, the stored preferences and the recorded events. Clicks by path go to a named object,
 * while pointer events go through screen positions, as needed for the slider and for steering.
 */
#include "enemies/EnemyDispatcher.h"
#include "levels/DialogPause.h"
#include "levels/GamePause.h"
#include "levels/HowToPlay.h"
#include "platform/core/AppExit.h"
#include "platform/device/Device.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/LocalizationManager.h"
#include "services/PrefKeys.h"
#include "services/PrefManager.h"
#include "services/RemoteConfig.h"
#include "services/Util.h"
#include "tests/levels/LevelFixture.h"
#include "ui/DialogShow.h"

namespace gs {
namespace {

using test::LevelTest;

class PausePanelTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        RemoteConfig::reset();
        LocalizationManager::reset();
        // The first-time help was seen and put away: the level is the player's.
        PrefManager::setHelpSeen();
        // Loaded only after the flag is stored: a first level that opens with the flag unset would
        // show the help over it.
        loadScene("GameLand");
        frames(5);
    }
    bool paused() const { return DialogController::instance->IsDialogShowing(DialogType::pause); }
    // Keeps the order of the operations, so a test can compare the whole sequence; it reaches back
    // to the last time the events were cleared.
    std::vector<std::string> musicOps() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOf("music"))
            out.push_back(e["op"]);
        return out;
    }
    Vec2 centreOf(std::string_view path) {
        return world().findByPath(path)->getComponent<RectTransform>()->screenRect().center();
    }
    void tap(Vec2 at) {
        Input::pushPointer({PointerEvent::Kind::Down, at});
        Input::pushPointer({PointerEvent::Kind::Up, at});
        frames(1);
    }
    // Game time over a second of frames.
    double gameTimeOver(int frameCount) {
        // The clock read here follows the time scale, so the result is 0 while the game is paused,
        // however many frames run.
        const double before = now();
        frames(frameCount);
        return now() - before;
    }
};

// The second function of a case undoes its cause, such as giving the focus back. Undoing it must
// not resume the game: thirty frames later the scale is still 0, and only the Resume button sets
// it to 1. The music list holds a single pause up to then, so the return of focus may not start or
// pause it again.
TEST_F(PausePanelTest, EachWayOfPausingStopsGameTimeAndMusicUntilResume) {
    struct Case {
        const char* name;
        std::function<void(Engine&)> pause, after;
    };
    const Case cases[] = {
        {"the back key", [](Engine&) { Input::pressBackKey(); }, [](Engine&) {}},
        {"the HUD's pause button", [](Engine&) { Input::pushClick("HUD/PauseButton"); },
         [](Engine&) {}},
        {"losing focus", [](Engine& e) { e.setFocused(false); },
         [](Engine& e) { e.setFocused(true); }},
        {"going to the background", [](Engine& e) { e.setPaused(true); },
         [](Engine& e) { e.setPaused(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        c.pause(*engine);
        frames(1);
        ASSERT_TRUE(paused());
        c.after(*engine);
        frames(30);
        EXPECT_EQ(Time::timeScale(), 0);
        EXPECT_EQ(gameTimeOver(120), 0) << "the game waits, and nothing is lost meanwhile";
        EXPECT_EQ(musicOps(), (std::vector<std::string>{"pause"}));

        Input::pushClick("DialogPause/Panel/Resume");
        frames(1);
        EXPECT_FALSE(paused());
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_EQ(musicOps(), (std::vector<std::string>{"pause", "resume"}));
        EXPECT_GT(gameTimeOver(30), 0.4);
        frames(30);
    }
}

// One back key press does one thing, for whatever is on top: it closes the shop, and only a
// further press opens the pause panel, which the next one closes.
TEST_F(PausePanelTest, TheBackKeyClosesTheOpenDialogOrThePanelAndNeverPausesBehindOne) {
    DialogController::instance->ShowDialog(DialogType::shop, DialogShow::OVER_CURRENT, "");
    frames(30);
    Input::pressBackKey();
    frames(30);
    EXPECT_FALSE(DialogController::instance->IsDialogShowing()) << "the shop went";
    EXPECT_FALSE(paused()) << "the back key was the shop's";
    EXPECT_EQ(Time::timeScale(), 1);

    Input::pressBackKey();
    frames(30);
    ASSERT_TRUE(paused());
    Input::pressBackKey();
    frames(30);
    EXPECT_FALSE(paused()) << "back resumes";
    EXPECT_EQ(Time::timeScale(), 1);

    // Losing focus opens the panel, and going to the background while it is up must not add a
    // second one.
    engine->setFocused(false);
    engine->setFocused(true);
    frames(1);
    ASSERT_TRUE(paused());
    engine->setPaused(true);
    engine->setPaused(false);
    frames(30);
    EXPECT_EQ(DialogController::instance->dialogs.size(), 1u) << "one panel, not two";
}

// Follows the settings from the panel into flight: the slider and the toggle are worked by touch,
// the stored values are checked, and then a drag on the resumed level shows that the aircraft uses
// them.
TEST_F(PausePanelTest, TheSliderAndTheInvertToggleSetTheSteeringTheAircraftFlies) {
    Input::pressBackKey();
    frames(30);
    ASSERT_TRUE(paused());
    const Rect track = world()
                           .findByPath("DialogPause/Panel/Sensitivity")
                           ->getComponent<RectTransform>()
                           ->screenRect();
    auto valueText = [&] {
        return world().findByPath("DialogPause/Panel/Value")->getComponent<Text>()->text();
    };
    EXPECT_EQ(valueText(), "20°/in") << "today's rule before any change";

    // One pixel inside the end of the track, so the tap still lands on it and yet gives the full
    // maximum; the tap at the other end does the same for the minimum.
    tap({track.x + track.width - 1, track.center().y});
    EXPECT_EQ(PrefManager::getSteerSensitivity(), PrefManager::steerSensitivityMax);
    EXPECT_EQ(valueText(), "60°/in");
    tap({track.x + 1, track.center().y});
    EXPECT_EQ(PrefManager::getSteerSensitivity(), PrefManager::steerSensitivityMin);
    // A press and a drag along the track: it follows the finger.
    Input::pushPointer({PointerEvent::Kind::Down, {track.x, track.center().y}});
    frames(1);
    // The track spans 5 to 60, a width of 55, so 35/55 of the way along is 5 + 35 = 40.
    Input::pushPointer(
        {PointerEvent::Kind::Drag, {track.x + track.width * (35.0f / 55), track.center().y}});
    Input::pushPointer(
        {PointerEvent::Kind::Up, {track.x + track.width * (35.0f / 55), track.center().y}});
    frames(1);
    EXPECT_EQ(PrefManager::getSteerSensitivity(), 40);
    EXPECT_EQ(valueText(), "40°/in");

    // A controller's finger comes down in the middle of the screen: bare panel there.
    tap({400, 300});
    // The tap on the bare panel changed nothing: no toggle, no resume, no new sensitivity.
    EXPECT_FALSE(PrefManager::isSteerInvertY());
    EXPECT_TRUE(paused());
    EXPECT_EQ(PrefManager::getSteerSensitivity(), 40);
    tap(centreOf("DialogPause/Panel/InvertY"));
    EXPECT_TRUE(PrefManager::isSteerInvertY());
    Input::pushClick("DialogPause/Panel/Resume");
    frames(30);

    PlayerPlane& plane = *world().findFirst<PlayerPlane>();
    // Starts from level flight, so the pitch read at the end comes from this drag alone.
    plane.transform().setLocalEulerAngles({0, 0, 0});
    const Vec2 from{400, 300};
    Input::pushPointer({PointerEvent::Kind::Down, from});
    frames(1);
    // 40 pixels at 160 to the inch are a quarter inch, and 40 degrees an inch make that 10
    // degrees.
    Input::pushPointer({PointerEvent::Kind::Drag, from + Vec2{0, 40}});
    frames(1);
    EXPECT_NEAR(Util::CheckAngle(plane.transform().localEulerAngles().x), 10, 1e-3f)
        << "a quarter inch up at 40 degrees an inch, inverted, raises the pitch by 10";
}

// The help over a newcomer's first level: it shows until the first tap, which also starts the
// level waiting at its gate, and never by itself again; the pause panel's "How to play"
// shows it over the panel, and the tap that puts it away leaves the panel up.
TEST_F(PausePanelTest, TheHelpShowsOnceOnTheFirstLevelAndAgainFromThePausePanel) {
    // Takes back what the setup stored, so this player counts as a newcomer again.
    service<Device>().store().deleteKey(PrefKeys::helpSeen.key);
    PrefManager::setCurrentLevel(0);
    loadScene("GameAir");
    frames(2);
    // The help hangs under the persistent root, so this pointer stays good across the scene loads
    // that follow.
    HowToPlay* help = HowToPlay::Instance.get();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->showing());
    EXPECT_FALSE(world().findFirst<EnemyDispatcher>()->canStart);
    Input::pushClick("DontDestroy/HowToPlay/Screen");
    frames(2);
    EXPECT_FALSE(help->showing());
    EXPECT_TRUE(PrefManager::isHelpSeen());
    // The setup loaded a different scene, so the two loads counted are the one above and the
    // reload caused by the tap.
    size_t loads = 0;
    for (const auto& e : eventsOf("scene"))
        loads += e["name"] == "GameAir";
    EXPECT_EQ(loads, 2u) << "the tap went on to the gate, which reloaded the level";
    EXPECT_TRUE(world().findFirst<EnemyDispatcher>()->canStart);

    loadScene("GameAir");
    frames(2);
    EXPECT_FALSE(help->showing()) << "once seen, not by itself again";
    // The flag is cleared again but the level is no longer the first, so it is the level number
    // alone that keeps the help away here.
    PrefManager::setCurrentLevel(1);
    service<Device>().store().deleteKey(PrefKeys::helpSeen.key);
    loadScene("GameLand");
    frames(2);
    EXPECT_FALSE(help->showing()) << "only the first level opens with it";

    ASSERT_TRUE(GamePause::open("test"));
    runFor(0.5);
    Input::pushClick("DialogPause/Panel/HowToPlay");
    frames(1);
    EXPECT_TRUE(help->showing());
    Input::pushClick("DontDestroy/HowToPlay/Screen");
    frames(1);
    EXPECT_FALSE(help->showing());
    EXPECT_TRUE(paused()) << "the panel waits beneath it";
}

// Quit is there only where the platform lets a game close itself, and asks it to.
TEST_F(PausePanelTest, QuitShowsOnlyWhereThePlatformLetsTheGameCloseAndClosesIt) {
    ASSERT_TRUE(GamePause::open("test"));
    runFor(0.5);
    EXPECT_FALSE(world().findByPath("DialogPause/Panel/Quit")->activeSelf()) << "headless";
    // Closes the first panel so that a new one can open after the exit service has been provided;
    // whether Quit shows is checked on that new panel.
    DialogController::instance->closeAll();
    runFor(0.5);

    struct Window final : AppExit {
        int asked = 0;
        void requestExit() override { ++asked; }
    } window;
    // Declared after the window it refers to, so it is destroyed before it. Keep this order, or
    // the registration would outlast the object.
    ServiceToken token = engine->provide<AppExit>(window);
    ASSERT_TRUE(GamePause::open("test"));
    runFor(0.5);
    ASSERT_TRUE(world().findByPath("DialogPause/Panel/Quit")->activeSelf());
    Input::pushClick("DialogPause/Panel/Quit");
    frames(1);
    EXPECT_EQ(window.asked, 1);
}

}  // namespace
}  // namespace gs
