#include "combat/CombatComponents.h"
#include "enemies/EnemyComponents.h"
#include "levels/LevelComponents.h"
#include "monetization/MonetizationComponents.h"
#include "monetization/ads/AdPlacement.h"
#include "monetization/ads/AdsComponents.h"
#include "monetization/ads/BannerUIHelper.h"
#include "monetization/ads/ButtonIAP.h"
#include "monetization/ads/ButtonShake.h"
#include "monetization/ads/ButtonSkipLevel.h"
#include "monetization/ads/ButtonVideo.h"
#include "platform/app/Host.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"
#include "services/PrefManager.h"
#include "services/ServicesComponents.h"
#include "tests/monetization/ads/AdsFixture.h"
#include "ui/DialogController.h"
#include "ui/GameUiComponents.h"

#include <cmath>

namespace gs {
namespace {

class BannerUIHelperTest : public test::AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        Screen::setSize(720, 1280);
    }
    // Loads a scene with a HUD whose bottom element carries the helper and its backdrop.
    void loadScene(const std::string& name) {
        // The builder runs when the requested load is carried out, so HUD exists only after the
        // frames at the end of this method. The helper gets its backdrop inside the builder,
        // before its first frame.
        engine->world().requestSceneLoad(name, [](World& w) {
            GameObject* hud = w.createObject("HUD");
            hud->addComponent<RectTransform>();
            hud->addComponent<Canvas>();
            GameObject* backdrop = w.createObject("BannerBG", hud);
            backdrop->addComponent<RectTransform>();
            GameObject* bottom = w.createObject("Bottom", hud);
            auto* rect = bottom->addComponent<RectTransform>();
            rect->anchorMin = {0, 0};
            rect->anchorMax = {1, 1};
            rect->sizeDelta = {0, 0};
            // The base of every expected value below: with no banner the bottom edge stays at 20,
            // with one it stands at 20 + 160 = 180. The x of 10 must never move.
            rect->setOffsetMin({10, 20});
            bottom->addComponent<BannerUIHelper>()->bannerBG = backdrop;
        });
        frames(2);
    }
    // Looks the object up by path on each call, because a scene load can replace the objects and a
    // stored pointer would not survive that.
    Vec2 offset() {
        return engine->world().findByPath("HUD/Bottom")->getComponent<RectTransform>()->offsetMin();
    }
    bool backdropShown() { return engine->world().findByPath("HUD/BannerBG")->activeSelf(); }
};

// Two conditions decide: the level must be high enough, and the scene must be one that carries the
// banner. GameAir at level 1 fails the first, Loading at level 5 fails the second, and only
// GameAir at level 2 gets the lift and the backdrop.
TEST_F(BannerUIHelperTest, LiftsTheBottomEdgeByTheBannerWhenItIsOn) {
    struct Case {
        const char* scene;
        int level;
        float y;
        bool backdrop;
    };
    for (const Case c : {Case{"GameAir", 1, 20, false}, Case{"GameAir", 2, 180, true},
                         Case{"Loading", 5, 20, false}}) {
        SCOPED_TRACE(testing::Message() << c.scene << " " << c.level);
        restart();
        // Set before the scene loads, since the helper takes its decision from the level during
        // the load's frames.
        setLevel(c.level);
        loadScene(c.scene);
        EXPECT_FLOAT_EQ(offset().x, 10);
        EXPECT_FLOAT_EQ(offset().y, c.y);
        EXPECT_EQ(backdropShown(), c.backdrop);
    }
}

// Each scene load applies the rule again from the stored offset: it follows the level number
// and never adds up.
TEST_F(BannerUIHelperTest, SceneLoadsFollowTheRuleWithoutAddingUp) {
    setLevel(2);
    loadScene("GameAir");
    auto* helper = engine->world().findFirst<BannerUIHelper>();
    // The helper has to outlive the next loads to be told of them. The path HUD/Bottom still
    // resolves afterwards, so the parent is kept along with it.
    helper->gameObject().keepAcrossScenes();
    // If each load added the banner to the current offset, two more loads would give 180 + 160 +
    // 160 = 500 instead of 180.
    for (int i = 0; i < 2; ++i) {
        engine->world().requestSceneLoad("GameLand", [](World&) {});
        frames(1);
    }
    EXPECT_FLOAT_EQ(offset().y, 180);
    setLevel(1);
    // Called directly, with no scene load: the helper must also be able to take the lift back,
    // from 180 to 20, and hide the backdrop again.
    helper->updateStatus();
    EXPECT_FLOAT_EQ(offset().y, 20);
    EXPECT_FALSE(backdropShown());
}

// No band without a banner: with no network behind the controller nothing is lifted and no
// backdrop shows, whatever the policy allows. And no control under one: while a dialog is
// open the banner is put away and the layout comes down, and both come back when it closes.
TEST_F(BannerUIHelperTest, OnlyABannerOnScreenLiftsAndADialogPutsItAway) {
    setLevel(2);
    controller().network = false;
    loadScene("GameAir");
    EXPECT_FLOAT_EQ(offset().y, 20);
    EXPECT_FALSE(backdropShown());

    restart();
    setLevel(2);
    GameObject* holder = engine->world().createObject("Dialogs");
    holder->keepAcrossScenes();
    auto* dialogs = holder->addComponent<DialogController>();
    loadScene("GameAir");
    ASSERT_FLOAT_EQ(offset().y, 180);
    dialogs->onDialogsOpened();
    EXPECT_EQ(controller().bannerCalls.back(), "hidden");
    EXPECT_FLOAT_EQ(offset().y, 20);
    EXPECT_FALSE(backdropShown());
    manager().showBanner();
    EXPECT_EQ(controller().bannerCalls.back(), "hidden") << "a banner asked for meanwhile waits";
    dialogs->onDialogsClosed();
    EXPECT_EQ(controller().bannerCalls.back(), "visible");
    EXPECT_FLOAT_EQ(offset().y, 180);
    EXPECT_TRUE(backdropShown());
}

// Records a button's scale frame by frame and finds the pulse's turning points in that record. At
// 60 frames a second an index converts to time by dividing by 60.
class ButtonShakeTest : public test::AdsFixture {
protected:
    // The object's scale each frame for `seconds`, from the first frame on.
    std::vector<float> scales(float delay, double seconds) {
        GameObject* button = engine->world().createObject("Button");
        button->addComponent<ButtonShake>()->delay = delay;
        std::vector<float> out;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine->frame(1.0 / 60);
            out.push_back(button->transform().localScale().x);
        }
        return out;
    }
    // Gives the first index at or after `from` whose scale lies within 0.001 of the value, or -1
    // if there is none.
    static int frameOf(const std::vector<float>& s, float value, int from = 0) {
        for (int i = from; i < static_cast<int>(s.size()); ++i)
            if (std::abs(s[i] - value) < 1e-3f)
                return i;
        return -1;
    }
};

// Without a delay the first pulse starts at the first frame: 1 → 0.8 → 1.1 → 1.0 in 0.27 s,
// and the next starts 2 s after the previous ended.
TEST_F(ButtonShakeTest, PulsesEveryTwoSecondsFromItsDelay) {
    auto s = scales(0, 5);
    // The return to 1.0 is searched from the peak onwards, because the scale also passes through
    // 1.0 before the peak. In time the three points are 0.1 s, 0.2 s and 0.27 s, so frames 6, 12
    // and about 16.
    const int low = frameOf(s, 0.8f), high = frameOf(s, 1.1f), back = frameOf(s, 1.0f, high);
    EXPECT_NEAR(low, 6, 1);
    EXPECT_NEAR(high, 12, 1);
    EXPECT_NEAR(back, 16, 1);
    const int next = frameOf(s, 0.8f, back);
    // From one low to the next is a pulse plus a pause: (0.27 + 2) × 60 = 136.2 frames.
    EXPECT_NEAR(next - low, 136, 2) << "2 s after the pulse ended, plus its own 0.27 s";
    // Stops 6 frames short of the next low, because by then the scale is already on its way down
    // to 0.8.
    for (int i = back; i < next - 6; ++i)
        EXPECT_NEAR(s[i], 1.0f, 1e-4) << "still between pulses, frame " << i;
}

TEST_F(ButtonShakeTest, WaitsForItsDelay) {
    auto s = scales(1, 1.5);
    // The delay only shifts the pulse: 60 frames of waiting plus the 6 it takes to reach the low.
    EXPECT_NEAR(frameOf(s, 0.8f), 66, 1);
}

// A rewarded-video button that counts its rewards.
class CountingVideoButton final : public ButtonVideo {
    GS_COMPONENT(CountingVideoButton)
public:
    CountingVideoButton() = default;
    CountingVideoButton(const CountingVideoButton&) = default;
    int rewards = 0;
    void onRewarded() override { ++rewards; }
};

class ButtonVideoTest : public test::AdsFixture {
protected:
    // The skip asks for a level scene, and a load is only taken for a scene whose every
    // component is known.
    static void SetUpTestSuite() {
        registerEngineComponents();
        registerUiComponents();
        registerGameUiComponents();
        registerServicesComponents();
        registerMonetizationComponents();
        registerCombatComponents();
        registerEnemyComponents();
        registerLevelComponents();
        registerAdsComponents();
    }

    // Builds the object in the order the button needs: image and Button first, then the two child
    // objects, then the component under test with its tag and children. `btn` is not set here, the
    // component finds it by itself, so tests run a frame before they use it.
    template <class B>
    B& makeButton(const std::string& tag) {
        GameObject* object = engine->world().createObject("Video " + tag);
        object->addComponent<RectTransform>();
        object->addComponent<Image>();
        object->addComponent<Button>();
        GameObject* waiting = engine->world().createObject("Loading", object);
        GameObject* normal = engine->world().createObject("Content", object);
        auto* button = object->addComponent<B>();
        button->VideoFrom = tag;
        button->loading = waiting;
        button->content = normal;
        return *button;
    }
    // Ready and waiting are checked separately rather than as opposites: a half-switched button,
    // for example with both children visible, satisfies neither.
    static bool showsReady(const ButtonVideo& b) {
        return b.content->activeSelf() && !b.loading->activeSelf() && b.btn->interactable;
    }
    static bool showsWaiting(const ButtonVideo& b) {
        return !b.content->activeSelf() && b.loading->activeSelf() && !b.btn->interactable;
    }
};

// Without a video the button waits and ignores taps; the loaded report makes it ready.
TEST_F(ButtonVideoTest, WaitsUntilAVideoIsLoaded) {
    auto& button = makeButton<CountingVideoButton>("a");
    frames(1);
    EXPECT_TRUE(showsWaiting(button));
    button.btn->press();
    EXPECT_EQ(controller().videoShows, 0);
    // Only the flag changes here, with no report, so the button has no occasion to look again.
    controller().videoReady = true;
    frames(3);
    EXPECT_TRUE(showsWaiting(button)) << "it does not poll";
    // Raised on another thread; the following frame brings it to the main thread, where the button
    // may touch its objects.
    controller().fromWorker([&] { controller().onRewardVideoLoaded.invoke(); });
    frames(1);
    EXPECT_TRUE(showsReady(button));
    button.btn->press();
    EXPECT_EQ(controller().videoShows, 1);
    EXPECT_EQ(manager().videoFrom, "a");
}

// The reward goes to the buttons with the video's tag; the close refreshes every button.
TEST_F(ButtonVideoTest, RewardByTagCloseRefreshesAll) {
    // Set before the buttons exist: they read the readiness once when they start, so they show
    // ready without any loaded report.
    controller().videoReady = true;
    auto& a1 = makeButton<CountingVideoButton>("a");
    auto& a2 = makeButton<CountingVideoButton>("a");
    auto& b = makeButton<CountingVideoButton>("b");
    frames(1);
    ASSERT_TRUE(showsReady(b));
    a1.btn->press();
    // Must change before the close is raised, since the refresh on close reads this flag. Left
    // true, the buttons would stay ready and the refresh could not be seen.
    controller().videoReady = false;
    controller().fromWorker([&] {
        controller().onRewardVideoComplete.invoke();
        controller().onRewardVideoClose.invoke();
    });
    frames(1);
    EXPECT_EQ(a1.rewards, 1);
    // Rewarded without having been pressed: the tag decides, not the button that was tapped.
    EXPECT_EQ(a2.rewards, 1);
    EXPECT_EQ(b.rewards, 0);
    EXPECT_TRUE(showsWaiting(a1));
    EXPECT_TRUE(showsWaiting(b)) << "a close of any tag refreshes";
}

// A video used up is asked for again as soon as the button finds none ready, so the button
// fills again; where no video can ever come the button is not shown, rather than wait on its
// spinner for good, and it comes back once one can.
TEST_F(ButtonVideoTest, AUsedVideoIsAskedForAgainAndNoNetworkHidesTheButton) {
    controller().videoReady = true;
    auto& button = makeButton<CountingVideoButton>("a");
    frames(1);
    ASSERT_TRUE(showsReady(button));
    const int loadsBefore = controller().videoLoads;
    button.btn->press();
    controller().videoReady = false;
    controller().fromWorker([&] {
        controller().onRewardVideoComplete.invoke();
        controller().onRewardVideoClose.invoke();
    });
    frames(1);
    EXPECT_TRUE(showsWaiting(button));
    EXPECT_EQ(controller().videoLoads, loadsBefore + 1);

    struct Case {
        const char* what;
        bool network;
        int open;
        bool adsEnabled;
    };
    for (const Case c : {Case{"no network", false, 1, true}, Case{"videos closed", true, 0, true},
                         Case{"ads switched off", true, 1, false}}) {
        SCOPED_TRACE(c.what);
        controller().network = c.network;
        RemoteConfig::Instance().is_rewardvideo_open = c.open;
        HelpManager::adsEnabled = c.adsEnabled;
        auto& hidden = makeButton<CountingVideoButton>("b");
        frames(1);
        EXPECT_FALSE(hidden.gameObject().activeSelf());
        controller().network = true;
        RemoteConfig::Instance().is_rewardvideo_open = 1;
        HelpManager::adsEnabled = true;
        controller().fromWorker([&] { controller().onRewardVideoClose.invoke(); });
        frames(1);
        EXPECT_TRUE(hidden.gameObject().activeSelf()) << "shown again once a video can come";
        engine->world().destroy(hidden.gameObject());
    }
}

// Gone, a button hears no more reports.
TEST_F(ButtonVideoTest, DestroyedButtonLetsGoOfTheManager) {
    controller().videoReady = true;
    auto& button = makeButton<CountingVideoButton>("a");
    frames(1);
    // The destruction is complete only after the next frame, so the listeners are counted after
    // it.
    engine->world().destroy(button.gameObject());
    frames(1);
    EXPECT_FALSE(manager().onRewardVideoComplete.hasListeners());
    EXPECT_FALSE(manager().onRewardVideoClose.hasListeners());
    EXPECT_FALSE(manager().onRewardVideoLoaded.hasListeners());
}

// The fail dialog's skip: the reward moves the stored level on and asks for its scene.
TEST_F(ButtonVideoTest, SkipLevelRewardPlaysTheNextLevel) {
    setLevel(4);
    controller().videoReady = true;
    auto& skip = makeButton<ButtonSkipLevel>("skip_level");
    bool loadAsked = false;
    // Heard right after the button's reward; the level scene itself is not loaded here.
    manager().onRewardVideoComplete.add([&](const std::string&) {
        loadAsked = engine->world().sceneLoadPending();
        engine->world().requestSceneLoad("Stay", [](World&) {});
    });
    frames(1);
    skip.btn->press();
    controller().onRewardVideoComplete.invoke();
    controller().onRewardVideoClose.invoke();
    // The reports raised above are handled in the next frame, so a capture opened here still
    // catches the message about the scene.
    log::Capture logs;
    frames(1);
    EXPECT_EQ(PrefManager::getCurrentLevel(), 5);
    EXPECT_TRUE(loadAsked);
    EXPECT_TRUE(logs.contains("loading GameRotate directly"));
}

// The shop's purchase button sells nothing yet: a tap changes nothing.
TEST_F(ButtonVideoTest, PurchaseButtonDoesNothing) {
    GameObject* object = engine->world().createObject("Buy");
    object->addComponent<RectTransform>();
    object->addComponent<Image>();
    auto* button = object->addComponent<Button>();
    auto* iap = object->addComponent<ButtonIAP>();
    EXPECT_EQ(iap->from, "shop");
    frames(1);
    button->press();
    frames(1);
    EXPECT_TRUE(events.empty() || eventsOf("analytics").empty());
    // Showing an ad sets the time scale to 0; here it is still 1, so the tap opened nothing.
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

class AdPlacementTest : public test::AdsFixture {};

// A due interstitial comes first; the next level loads when it has closed.
TEST_F(AdPlacementTest, NextLevelWaitsForTheInterstitial) {
    setLevel(3);
    AdPlacement::levelFinished();
    AdPlacement::levelFinished();
    EXPECT_EQ(manager().levelTimes, 2);
    // With level 3 and two finished levels an interstitial is due, and this flag makes one
    // available. Both are needed for the load to be held back.
    controller().interstitialReady = true;
    GameObject* dialog = engine->world().createObject("Dialog");
    int loads = 0;
    AdPlacement::beforeNextLevel(*dialog, [&] { ++loads; });
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(manager().interstitialFrom, "level_end");
    frames(10);
    EXPECT_EQ(loads, 0);
    // Adds 10 rather than 1, so that a callback that wrongly replaced or joined the first would
    // show in the total as 10 or 11.
    AdPlacement::beforeNextLevel(*dialog, [&] { loads += 10; });
    EXPECT_EQ(loads, 0) << "a second press while the ad is up is dropped";
    controller().fromWorker([&] { controller().onInterstitialClosed.invoke(); });
    frames(1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(controller().bannerCalls.size(), 1u) << "the ads are checked before the level";
    // A repeated close finds no waiting callback, because the first one used it up.
    controller().onInterstitialClosed.invoke();
    frames(1);
    EXPECT_EQ(loads, 1) << "one load per request";
}

TEST_F(AdPlacementTest, WithoutAnInterstitialTheLevelLoadsAtOnce) {
    setLevel(0);
    GameObject* dialog = engine->world().createObject("Dialog");
    int loads = 0;
    // The callback runs inside this call, so the count is checked without running a frame.
    AdPlacement::beforeNextLevel(*dialog, [&] { ++loads; });
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(controller().interstitialShows, 0);
}

}  // namespace
}  // namespace gs
