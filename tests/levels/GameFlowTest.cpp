/*
 * Checks how the game moves from scene to scene: splash, loading and the stored level at launch,
 * then switches under the cover, by buttons or by a direct reload. The order of loads is read from
 * the recorded scene events, and the progress of a switch from SceneAnimCoverManager, whose single
 * instance survives the loads it starts. That instance exists only after a scene with a controller
 * has loaded, so tests outside the launch flow call loadWithRoot before they use cover.
 */
#include "levels/LevelManager.h"
#include "levels/LoadingController.h"
#include "levels/NextBtn.h"
#include "levels/ReplayBtn.h"
#include "levels/SceneAnimCoverManager.h"
#include "platform/ui/Button.h"
#include "services/LocalizationManager.h"
#include "services/RemoteConfig.h"
#include "tests/levels/LevelFixture.h"

namespace gs {
namespace {

using test::LevelTest;

class GameFlowTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        RemoteConfig::reset();
        LocalizationManager::reset();
    }
    // One test installs its own level order through RemoteConfig::Instance, and it would outlast
    // the fixture without this reset.
    void TearDown() override {
        LevelTest::TearDown();
        RemoteConfig::reset();
    }

    void clearTrace() { events.clear(); }
    std::vector<std::string> sceneLoads() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOf("scene"))
            out.push_back(e["name"]);
        return out;
    }
    // A small scene with a controller, so the persistent root (and its cover) exists.
    void loadWithRoot(std::string name = "GameLand") {
        loadBuilt(std::move(name), [](World& w) { addController<BaseController>(w); });
    }
    SceneAnimCoverManager& cover() {
        // An ASSERT cannot be used in a function that returns a value, so a missing cover is
        // reported with EXPECT.
        EXPECT_TRUE(SceneAnimCoverManager::Instance);
        return *SceneAnimCoverManager::Instance;
    }
    std::string coverState() { return std::string(cover().coverAnim->currentStateName()); }
};

TEST_F(GameFlowTest, FirstLaunchStoresTheVersionAndAnUpgradeOverwritesIt) {
    struct Case {
        const char* name;
        // Empty means that the key is absent from the store, which is what marks a new user.
        std::optional<std::string> stored;
        bool newUser;
    };
    const Case cases[] = {
        {"first launch", std::nullopt, true},
        {"same version", "3.1", false},
        {"after an update", "3.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case has left 3.1 in the store, so each case starts without the key.
        Device::current().store().deleteKey("version");
        if (c.stored)
            Device::current().store().setString("version", *c.stored);
        Device::current().facts().setAppVersion("3.1");
        // Cleared after the store is prepared, so the pref events counted below are only those of
        // the loading scene.
        clearTrace();
        loadScene("Loading");
        frames(1);
        LoadingController* loading = world().findFirst<LoadingController>();
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(loading->isNewUser, c.newUser);
        EXPECT_EQ(Device::current().store().getString("version"), "3.1");
        // A matching version is not written again. An empty optional never equals 3.1, so the
        // first launch expects one write, like the update.
        EXPECT_EQ(eventsOf("pref").size(), c.stored == "3.1" ? 0u : 1u);
        EXPECT_EQ(Time::targetFrameRate(), 60);
    }
}

TEST_F(GameFlowTest, SplashThenLoadingThenTheStoredLevelWithoutTheCover) {
    PrefManager::setCurrentLevel(4);
    loadScene("Splash");
    EXPECT_TRUE(Device::current().analytics().initialized());
    runUntil(1.2);
    EXPECT_EQ(sceneLoads(), (std::vector<std::string>{"Splash", "Loading"}));
    runUntil(2.2);
    // Level 4 of Air, Land, Rotate is Land.
    EXPECT_EQ(sceneLoads(), (std::vector<std::string>{"Splash", "Loading", "GameLand"}));
    EXPECT_FALSE(cover().isAnimating) << "the first level comes without the cover";
    EXPECT_EQ(coverState(), "Open");
    EXPECT_EQ(world().findAll<DialogController>().size(), 1u) << "one controller in the flow";
}

TEST_F(GameFlowTest, TheLevelNumberPicksTheSceneByItsRemainderInTheOrder) {
    // The order has three scenes, so level 7 gives 7 % 3 = 1, the same scene as level 1.
    const std::pair<int, const char*> byDefault[] = {
        {0, "GameAir"}, {1, "GameLand"}, {2, "GameRotate"}, {3, "GameAir"}, {7, "GameLand"}};
    for (const auto& [level, scene] : byDefault)
        EXPECT_EQ(LevelManager::sceneName(level), scene) << level;
    // With a single entry every remainder is 0, so each level gives the same scene.
    RemoteConfig onlyLand;
    onlyLand.levelOrder = {"Land"};
    RemoteConfig::Instance(onlyLand);
    for (int level : {0, 1, 2, 3})
        EXPECT_EQ(LevelManager::sceneName(level), "GameLand") << level;
}

TEST_F(GameFlowTest, TheCoverHidesTheSwitchDropsLaterRequestsAndLeavesAFrameAfterTheLoad) {
    loadWithRoot();
    SceneAnimCoverManager& c = cover();
    int before = 0;
    c.actionBeforeLoadScene = [&] { ++before; };
    // Gives the switch an open dialog to clear away.
    DialogController::instance->ShowDialog(DialogType::shop, DialogShow::OVER_CURRENT, "");
    frames(1);
    clearTrace();
    c.LoadScene("GameRotate");
    c.LoadScene("GameAir");
    EXPECT_TRUE(c.isAnimating);
    EXPECT_EQ(c.sceneName, "GameRotate") << "the running transition keeps its target";
    // Two frames are enough for the closing animation to begin but not to finish, so the load must
    // still be pending.
    frames(2);
    EXPECT_EQ(coverState(), "Closing");
    EXPECT_TRUE(sceneLoads().empty()) << "nothing loads before the screen is covered";
    // Slowed in the middle of the transition, so the check for 1 below proves that the switch puts
    // the time scale back.
    Time::setTimeScale(0.5f);
    while (sceneLoads().empty() && now() < 5)
        frames(1);
    EXPECT_EQ(sceneLoads(), (std::vector<std::string>{"GameRotate"}));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(DialogController::instance->IsDialogShowing());
    EXPECT_TRUE(c.isAnimating) << "the cover stays a frame after the load";
    frames(1);
    EXPECT_FALSE(c.isAnimating);
    // Leaves time for the cover to open and for a wrongly queued GameAir to load; the list must
    // still hold only GameRotate.
    runFor(1);
    EXPECT_EQ(coverState(), "Open");
    EXPECT_EQ(sceneLoads(), (std::vector<std::string>{"GameRotate"}));
}

TEST_F(GameFlowTest, ADirectReloadOfTheCoverTargetAlsoLetsTheCoverGo) {
    loadWithRoot("GameLand");
    // Imitates a transition in progress by setting its target and flag by hand, then loads that
    // scene without LoadScene. The cover must let go because its target has arrived, whoever
    // loaded it.
    cover().sceneName = "GameLand";
    cover().isAnimating = true;
    ASSERT_TRUE(SceneManager::reloadActiveScene());
    frames(2);
    EXPECT_FALSE(cover().isAnimating);
}

TEST_F(GameFlowTest, NextButtonAdvancesTwiceOnTwoQuickClicksButLoadsOnce) {
    loadWithRoot();
    GameObject* o = world().createObject("Next");
    o->addComponent<Button>();
    o->addComponent<NextBtn>();
    frames(1);
    clearTrace();
    // Both presses fall in one frame. Each moves the stored level on, 0 to 1 to 2, but the first
    // has already started the cover for level 1, so the request of the second is dropped.
    o->getComponent<Button>()->press();
    o->getComponent<Button>()->press();
    EXPECT_EQ(PrefManager::getCurrentLevel(), 2);
    runFor(2);
    EXPECT_EQ(sceneLoads(), (std::vector<std::string>{"GameLand"})) << "level 1 of the order";
}

TEST_F(GameFlowTest, ReplayButtonReloadsTheSceneAtOnceWithTheLevelKept) {
    // Level 5 gives 5 % 3 = 2, which is GameRotate, the scene loaded here.
    PrefManager::setCurrentLevel(5);
    loadWithRoot("GameRotate");
    GameObject* o = world().createObject("Replay");
    o->addComponent<Button>();
    o->addComponent<ReplayBtn>();
    frames(1);
    clearTrace();
    o->getComponent<Button>()->press();
    // One frame is enough because replay skips the cover; a covered switch would still be closing.
    frames(1);
    EXPECT_EQ(sceneLoads(), (std::vector<std::string>{"GameRotate"}));
    EXPECT_FALSE(cover().isAnimating);
    EXPECT_EQ(PrefManager::getCurrentLevel(), 5);
}

}  // namespace
}  // namespace gs
