/*
 * Opens the game's dialogs over a level scene and checks what they show, store, report and load. A
 * test usually opens a dialog through the shared DialogController, lets its opening play, then
 * clicks by object path or presses the back key and reads the outcome from texts, stored
 * preferences and the event log. Since that log keeps growing, tests clear it just before the
 * action whose loads or sounds they count. Language and remote settings live in singletons, which
 * are reset before each test so that one test's choices don't reach the next.
 */
#include "levels/LandController.h"
#include "levels/LevelNumberText.h"
#include "levels/LevelResultPanel.h"
#include "levels/LevelScore.h"
#include "levels/SceneAnimCoverManager.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/LocalizationManager.h"
#include "services/RemoteConfig.h"
#include "services/SoundManager.h"
#include "tests/levels/LevelFixture.h"
#include "ui/ButtonToggle.h"
#include "ui/DialogUpgradeClient.h"

namespace gs {
namespace {

using test::LevelTest;

class GameDialogsTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        RemoteConfig::reset();
        LocalizationManager::reset();
    }

    // A level scene with the persistent root, then the dialog of `type` opened as the level
    // controllers open it, and its opening played.
    Dialog* open(DialogType type, std::string scene = "GameLand") {
        // BaseController is added without a ground or air controller, so no level logic can open a
        // dialog of its own during the test.
        loadBuilt(std::move(scene), [](World& w) { addController<BaseController>(w); });
        DialogController::instance->ShowDialog(type, DialogShow::OVER_CURRENT, "");
        // Half a second lets the opening finish before the dialog is read or clicked.
        runFor(0.5);
        return DialogController::instance->current.get();
    }
    // A missing object gives a text naming its path, so a failed comparison shows which path was
    // wrong instead of crashing on null.
    std::string textAt(std::string_view path) {
        GameObject* o = world().findByPath(path);
        return o ? o->getComponent<Text>()->text() : "<missing " + std::string(path) + ">";
    }
    // The click is queued as input and takes effect in the frame run here, so callers can check
    // its result at once.
    void click(std::string path) {
        Input::pushClick(std::move(path));
        frames(1);
    }
    // Status and name of each progression event in the order logged, leaving out other kinds of
    // analytics.
    std::vector<std::pair<std::string, std::string>> progressions() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : eventsOf("analytics"))
            if (e["kind"] == "progression")
                out.emplace_back(e["status"], e["name"]);
        return out;
    }
    // Frames until the cover has brought in a scene and left again.
    void throughTheCover() {
        // The cover starts its animation in the frame that handles the input. Without this first
        // frame the loop could see it idle and stop at once.
        frames(1);
        // The 60 limit is on the game clock, not on the time spent here, and keeps a cover that
        // never ends from hanging the test.
        while (SceneAnimCoverManager::Instance->isAnimating && now() < 60)
            frames(1);
    }
    // Loads since the log was last cleared; a test that skips the clearing also gets the load made
    // by its own setup.
    std::vector<std::string> sceneLoads() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOf("scene"))
            out.push_back(e["name"]);
        return out;
    }
    using Progressions = std::vector<std::pair<std::string, std::string>>;
};

// Stored levels count from 0 and shown ones from 1, so winning stored level 0 reports and shows
// Level 1 while the store already holds 1. Pressing next must then load that level without
// advancing a second time.
TEST_F(GameDialogsTest, WinningLevelZeroCountsLevel1AdvancesAtOnceAndNextLoadsLevel1) {
    Dialog* win = open(DialogType::win);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->typeName(), "DialogWin");
    EXPECT_EQ(progressions(), (Progressions{{"Complete", "Level1"}}));
    EXPECT_EQ(PrefManager::getCurrentLevel(), 1) << "before next is pressed";
    EXPECT_EQ(textAt("DialogWin/Panel/Level"), "Level 1") << "the level just won";
    EXPECT_EQ(textAt("DialogWin/Panel/Ribbon/Title"), "Victory!");
    events.clear();
    click("DialogWin/Panel/Next");
    EXPECT_EQ(soundCount("Audio/button"), 1u);
    throughTheCover();
    EXPECT_EQ(sceneLoads(), (std::vector<std::string>{"GameLand"}));
    EXPECT_EQ(PrefManager::getCurrentLevel(), 1);
}

// A ground level cleared: the win dialog shows three stars, the score and what it was made of,
// says it is a new best, keeps it in the store and hands the score to the progression event;
// a loss of the same level afterwards shows no star and the best to beat, in Chinese too.
TEST_F(GameDialogsTest, TheEndDialogsShowTheScoreStarsAndBestAndKeepTheBest) {
    loadScene("GameLand");
    frames(1);
    auto* land = world().findFirst<LandController>();
    ASSERT_NE(land, nullptr);
    const int standing = land->groundTargets;
    ASSERT_GT(standing, 0);
    std::vector<LandTarget*> targets;
    // Copied first, because a destroyed target leaves allTarget and would upset a loop running
    // over it.
    for (const Ref<LandTarget>& t : land->allTarget)
        targets.push_back(t.get());
    // A target may already have fallen to a neighbour's blast, so those removed or inactive are
    // passed over.
    for (LandTarget* t : targets)
        if (!t->isRemoved() && t->gameObject().activeSelf())
            destroyZones(*t);
    ASSERT_TRUE(land->allTarget.empty());
    // Worked out from the scene after the last target fell and before the dialog opens, so it can
    // be held against what the dialog shows and stores.
    const LevelScore expected = LevelScore::ofScene(true);
    EXPECT_EQ(expected.stars(), 3);
    // The win dialog opens three seconds after the last target falls; the rest of the time plays
    // its opening.
    runFor(3.6);
    auto* panel = world().findFirst<LevelResultPanel>();
    ASSERT_NE(panel, nullptr);
    for (const Ref<Image>* star : {&panel->star1, &panel->star2, &panel->star3})
        EXPECT_EQ((*star)->sprite(), panel->starOn.get());
    EXPECT_EQ(textAt("DialogWin/Panel/Score"), "Score " + std::to_string(expected.points()));
    EXPECT_EQ(textAt("DialogWin/Panel/Detail"), "Targets " + std::to_string(standing) + "/" +
                                                    std::to_string(standing) + " · Hits 0%");
    EXPECT_EQ(textAt("DialogWin/Panel/Best"), "New best! · Stars in all 3");
    EXPECT_EQ(PrefManager::getLevelBestScore(0), expected.points());
    EXPECT_EQ(PrefManager::getStarsTotal(), 3);
    nlohmann::json complete;
    // Keeps the last matching event if there are several.
    for (const auto& e : eventsOf("analytics"))
        if (e["kind"] == "progression" && e["status"] == "Complete")
            complete = e;
    EXPECT_EQ(complete["params"]["score"], std::to_string(expected.points()));
    EXPECT_EQ(complete["params"]["stars"], "3");

    // The win has moved the stored level on to 1. It goes back to 0 so that the loss is played on
    // the level whose best score was just stored.
    PrefManager::setCurrentLevel(0);
    LocalizationManager::Instance().setLanguage("Chinese");
    Dialog* fail = open(DialogType::fail, "GameLand");
    ASSERT_NE(fail, nullptr);
    // Looked up again, since opening the second dialog loaded a new scene and the earlier panel
    // went with the old one.
    panel = world().findFirst<LevelResultPanel>();
    for (const Ref<Image>* star : {&panel->star1, &panel->star2, &panel->star3})
        EXPECT_EQ((*star)->sprite(), panel->starOff.get());
    EXPECT_EQ(textAt("DialogFail/Panel/Score"), "得分 0");
    EXPECT_EQ(textAt("DialogFail/Panel/Best"),
              "最高分 " + std::to_string(expected.points()) + " · 总星数 3");
    EXPECT_EQ(PrefManager::getLevelBestScore(0), expected.points()) << "a loss keeps the best";
    LocalizationManager::Instance().setLanguage("English");
    frames(1);
    EXPECT_EQ(textAt("DialogFail/Panel/Score"), "Score 0") << "it follows the language";
}

// A finished level has nothing to go back to: the back key on an end dialog takes its way on,
// as the main button does, instead of leaving the level on screen with none.
TEST_F(GameDialogsTest, TheBackKeyOnAnEndDialogTakesItsWayOn) {
    // The win moves the store from level 0 to 1, and the loss below is played on that level, so
    // both halves end at 1 and load GameLand.
    open(DialogType::win);
    events.clear();
    Input::pressBackKey();
    throughTheCover();
    EXPECT_EQ(sceneLoads(), (std::vector<std::string>{"GameLand"})) << "the next level";
    EXPECT_EQ(PrefManager::getCurrentLevel(), 1);

    open(DialogType::fail, "GameLand");
    events.clear();
    Input::pressBackKey();
    throughTheCover();
    EXPECT_EQ(sceneLoads(), (std::vector<std::string>{"GameLand"})) << "the same level again";
    EXPECT_EQ(PrefManager::getCurrentLevel(), 1);
}

// Stored level 4 is reported and shown as Level 5. The store must still hold 4 after the retry,
// which tells a retry apart from the way on after a win.
TEST_F(GameDialogsTest, LosingLevelFourCountsLevel5KeepsItAndRetryLoadsTheSameScene) {
    PrefManager::setCurrentLevel(4);
    open(DialogType::fail, "GameLand");
    EXPECT_EQ(progressions(), (Progressions{{"Fail", "Level5"}}));
    EXPECT_EQ(textAt("DialogFail/Panel/Level"), "Level 5");
    events.clear();
    click("DialogFail/Panel/Retry");
    throughTheCover();
    EXPECT_EQ(sceneLoads(), (std::vector<std::string>{"GameLand"}));
    EXPECT_EQ(PrefManager::getCurrentLevel(), 4);
}

TEST_F(GameDialogsTest, ATogglePutsItsStoredSettingOnScreenAndAClickStoresAndAppliesIt) {
    struct Case {
        const char* button;
        const char* key;
        const char* offSprite;
        const char* onSprite;
    };
    const Case cases[] = {
        {"Music", "BgMusiceEnable", "UI/ToggleMusicOff", "UI/ToggleMusicOn"},
        {"Sound", "SoundEnable", "UI/ToggleSoundOff", "UI/ToggleSoundOn"},
        {"Vibrate", "VibrateEnable", "UI/ToggleVibrateOff", "UI/ToggleVibrateOn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Stored as off before the dialog is opened, so the first checks prove that the button
        // takes its state from the store and not from a default.
        service<Device>().store().setInt(c.key, 0);
        open(DialogType::win);
        std::string path = std::string("DialogWin/Panel/Settings/") + c.button;
        GameObject* button = world().findByPath(path);
        ASSERT_NE(button, nullptr);
        // Reads the image afresh at each call, so the same check serves before and after the
        // click.
        auto sprite = [&] { return button->getComponent<Image>()->sprite(); };
        EXPECT_FALSE(button->getComponent<ButtonToggle>()->IsOn());
        EXPECT_EQ(sprite(), Assets::load<Sprite>(c.offSprite).get());
        // Clears what opening the dialog logged, so that the single play checked for Music can
        // come only from the click.
        events.clear();
        click(path);
        EXPECT_TRUE(button->getComponent<ButtonToggle>()->IsOn());
        EXPECT_EQ(sprite(), Assets::load<Sprite>(c.onSprite).get());
        EXPECT_EQ(service<Device>().store().getInt(c.key), 1);
        if (std::string_view(c.button) == "Music") {
            EXPECT_EQ(musicOps(), (std::vector<std::string>{"play"})) << "the music starts";
        }
        // Takes the dialog away before the next setting's turn, so that the next one is opened
        // with nothing already showing.
        DialogController::instance->forceClear();
        frames(1);
    }
}

TEST_F(GameDialogsTest, TheLanguageButtonSwitchesEveryTextLiveBothWays) {
    open(DialogType::win);
    const std::string button = "DialogWin/Panel/Settings/Language";
    const std::string name = button + "/Name";
    EXPECT_EQ(textAt(name), "English");
    // Kept across both clicks: the sprite has to change on this same Image, which shows the switch
    // happens in place without reopening the dialog.
    Image* icon = world().findByPath(button)->getComponent<Image>();
    EXPECT_EQ(icon->sprite(),
              Assets::load<Sprite>("Localization/Image/English/language_icon").get());

    // A click moves to the other language, stores it and redraws texts already on screen; the
    // second click below has to bring all of that back.
    click(button);
    EXPECT_EQ(textAt(name), "中文");
    EXPECT_EQ(PrefManager::getLocalizetion(), "Chinese");
    EXPECT_EQ(textAt("DialogWin/Panel/Ribbon/Title"), "胜利！");
    EXPECT_EQ(textAt("DialogWin/Panel/Level"), "第1关");
    EXPECT_EQ(textAt("DialogWin/Panel/Next/Label"), "下一关");
    EXPECT_EQ(textAt("DialogWin/Panel/Settings/Music/Label"), "音乐");
    EXPECT_EQ(icon->sprite(),
              Assets::load<Sprite>("Localization/Image/Chinese/language_icon").get());

    click(button);
    EXPECT_EQ(textAt(name), "English");
    EXPECT_EQ(PrefManager::getLocalizetion(), "English");
    EXPECT_EQ(textAt("DialogWin/Panel/Ribbon/Title"), "Victory!");
}

TEST_F(GameDialogsTest, ADeviceInSimplifiedChineseShowsChineseWithoutStoringIt) {
    // Set before the dialog is opened. SetUp has reset the localization manager, so it chooses its
    // language anew, with nothing stored to go by.
    service<Device>().facts().setSystemLanguage("ChineseSimplified");
    open(DialogType::fail);
    EXPECT_EQ(textAt("DialogFail/Panel/Ribbon/Title"), "任务失败");
    EXPECT_EQ(textAt("DialogFail/Panel/Retry/Label"), "重试");
    EXPECT_EQ(textAt("DialogFail/Panel/Settings/Language/Name"), "中文");
    // The device's language is followed but not written down; a key appears in the store once the
    // player has made a choice or an unknown value was replaced.
    EXPECT_FALSE(service<Device>().store().has("Localization_lan"));
}

// A stored language the game does not have reads as a fresh install would choose, and that
// choice is stored, where the language button was left blank.
TEST_F(GameDialogsTest, AStoredLanguageOutsideTheListFallsBackAndIsStoredSo) {
    struct Case {
        const char* system;
        const char* shown;
        const char* stored;
    };
    for (const Case c :
         {Case{"English", "English", "English"}, Case{"ChineseSimplified", "中文", "Chinese"}}) {
        SCOPED_TRACE(c.system);
        // The manager holds on to its language once chosen, so each case drops it to make the
        // stored value be read again.
        LocalizationManager::reset();
        service<Device>().facts().setSystemLanguage(c.system);
        service<Device>().store().setString("Localization_lan", "French");
        // Has to be capturing before the dialog opens, because the message is logged while the
        // language is being chosen.
        log::Capture logs;
        open(DialogType::fail);
        EXPECT_EQ(textAt("DialogFail/Panel/Settings/Language/Name"), c.shown);
        EXPECT_EQ(PrefManager::getLocalizetion(), c.stored);
        EXPECT_TRUE(
            logs.contains("Localization: the stored language French is not one of the game's"));
    }
}

TEST_F(GameDialogsTest, AForcedUpgradeHasNoTopCloseButTheBackKeyStillClosesIt) {
    auto& base = DialogController::instance;
    loadBuilt("GameLand", [](World& w) { addController<BaseController>(w); });
    for (bool force : {false, true}) {
        SCOPED_TRACE(force);
        // The flag is set on the template before ShowDialog, because the dialog on screen is made
        // from it and takes over the value it holds then. It has to be written in both rounds,
        // since the template keeps the last one.
        Template t = base->baseDialogs[static_cast<size_t>(DialogType::UpgradeClient)];
        t.get()->getComponent<DialogUpgradeClient>()->forceUpgrade = force;
        base->ShowDialog(DialogType::UpgradeClient, DialogShow::OVER_CURRENT, "");
        runFor(0.5);
        auto* d = static_cast<DialogUpgradeClient*>(base->current.get());
        ASSERT_NE(d, nullptr);
        // Without force the close object is active, and with force it is not; the back key below
        // closes the dialog either way.
        EXPECT_EQ(d->topClose->activeSelf(), !force);
        Input::pressBackKey();
        runFor(0.5);
        EXPECT_FALSE(base->IsDialogShowing());
    }
}

TEST_F(GameDialogsTest, DecliningTheUpgradeClosesThenRunsOnFinishAndUpdateOpensTheStore) {
    auto& base = DialogController::instance;
    loadBuilt("GameLand", [](World& w) { addController<BaseController>(w); });
    base->ShowDialog(DialogType::UpgradeClient, DialogShow::OVER_CURRENT, "");
    runFor(0.5);
    auto* d = static_cast<DialogUpgradeClient*>(base->current.get());
    ASSERT_NE(d, nullptr);
    // Opening the store page leaves the dialog up, which is why Later can still be clicked on it
    // below.
    click("DialogUpgradeClient/Panel/Update");
    ASSERT_EQ(service<Device>().urls().opened().size(), 1u);
    EXPECT_EQ(service<Device>().urls().opened()[0], d->url);
    bool closedFirst = false;
    int finished = 0;
    // The order is recorded inside the callback, because once click returns the dialog is closed
    // in either case and the order could no longer be told.
    d->onFinish.add([&] {
        closedFirst = !base->IsDialogShowing();
        ++finished;
    });
    click("DialogUpgradeClient/Panel/Later");
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(closedFirst);
    // The controller counts the dialog as closed before its object is gone; this gives the closing
    // time to finish and remove it.
    runFor(0.5);
    EXPECT_EQ(world().findByPath("DialogUpgradeClient"), nullptr);
}

}  // namespace
}  // namespace gs
