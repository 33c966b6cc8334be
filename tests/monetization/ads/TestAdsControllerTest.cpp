/*
 * Drives the built-in test ad network through the game's ads manager, from request to fill, show
 * and close. The network is bound first and the game restarted, then check() asks for ads, which
 * are ready after a second of real time. A show stops the game's time scale, and the network's
 * reports set it going again one or more frames later. Waits are split to land just before and
 * just after each limit, which pins the moment down to a few frames.
 */
#include "monetization/ads/TestAdsController.h"
#include "platform/core/Context.h"

#include "levels/LevelNumberText.h"
#include "platform/core/Input.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Templates.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Screen.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "services/LocalizationManager.h"
#include "services/LocalizationText.h"
#include "tests/monetization/ads/AdsFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace gs {
namespace {

class TestAdsControllerTest : public test::AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        registerUiComponents();
        registerRenderComponents();
        ComponentRegistry::add<LocalizationText>();
        ComponentRegistry::add<LevelNumberText>();
        // Fixes the language, so that the texts compared below are the English ones on any
        // machine.
        service<Device>().facts().setSystemLanguage("English");
        bindNetwork(true);
    }
    void TearDown() override {
        AdsFixture::TearDown();
        // The template cache and the localization are static and would otherwise carry over into
        // the next test.
        Templates::clearCache();
        LocalizationManager::reset();
    }
    void bindNetwork(bool simulated) {
        // The binding decides which controller the game creates at its next start, so it has no
        // effect until the restart. What a test sets up on the manager or network must come after
        // this call.
        TestAdsController::bindToGame(simulated);
        restart();
    }
    TestAdsController& network() {
        // The cast holds because SetUp binds this controller type before any test body runs.
        return *static_cast<TestAdsController*>(manager().adsController.get());
    }
    // Real seconds in frames of 0.05 s.
    void wait(double seconds) { frames(static_cast<int>(seconds / 0.05 + 0.5), 0.05); }
    // A live (not simulated) network raises its reports when its thread gets to them.
    template <class F>
    bool frameUntil(F done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            frames(1);
            // Gives the network's thread time to run between frames. The condition is evaluated
            // once more on return, so a success in the last frame still counts.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Gives null both when the card does not exist and when it is hidden, so a false result alone
    // does not tell the two apart.
    GameObject* shown(std::string_view name) {
        GameObject* ui = network().gameObject().findChild(name);
        return ui && ui->activeInHierarchy() ? ui : nullptr;
    }
};

// Requests fill after a second of real time; the video's loaded report comes from the
// network's own thread and reaches the game's listeners on the main one.
TEST_F(TestAdsControllerTest, RequestsFillAfterASecondAndReportFromAnotherThread) {
    setLevel(3);
    // Atomic because the network's thread writes it while the main thread reads it.
    std::atomic<bool> offMain = false;
    network().onRewardVideoLoaded.add([&] { offMain = std::this_thread::get_id() != mainThread; });
    int loaded = 0;
    manager().onRewardVideoLoaded.add([&] { ++loaded; });
    manager().check();
    // 18 frames of 0.05 s stop at 0.9 s, and the 3 frames of the next wait reach 1.05 s, so the
    // fill is caught between the two.
    wait(0.9);
    EXPECT_FALSE(manager().isInterstitialReady(""));
    EXPECT_FALSE(manager().isRewardVideoReady());
    wait(0.15);
    EXPECT_TRUE(manager().isInterstitialReady(""));
    EXPECT_TRUE(manager().isRewardVideoReady());
    EXPECT_TRUE(manager().isNativeAdReady());
    EXPECT_TRUE(offMain);
    // The network has already reported, but the manager hands the report to its own listeners only
    // in a frame.
    frames(1);
    EXPECT_EQ(loaded, 1);
}

// In a simulation the card shows its countdown over the game, which stands still, and closes
// itself after 5 s of real time; then the game goes on.
TEST_F(TestAdsControllerTest, SimulatedInterstitialClosesItselfAfterFiveSeconds) {
    setLevel(3);
    manager().check();
    wait(1.05);
    engine->frame(100);
    ASSERT_TRUE(manager().showInterstitial("level_end", ""));
    frames(1);
    GameObject* card = shown("TestInterstitial");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findByPath("Card/Title")->getComponent<Text>()->text(), "Advertisement");
    const double gameTime = Time::time();
    wait(2);
    // Two of the five seconds have passed, so three remain. The countdown moves although the time
    // scale is 0, so it runs on real time.
    EXPECT_EQ(card->findByPath("Card/Countdown")->getComponent<Text>()->text(), "Closes in 3");
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Brings the card to 4.9 s, where it must still be up; the next 0.15 s carries it past 5 s.
    wait(2.9);
    EXPECT_TRUE(network().isShowing());
    wait(0.15);
    EXPECT_FALSE(network().isShowing());
    frames(1);
    EXPECT_FALSE(shown("TestInterstitial"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // About 5 s of real time have passed, but game time may have grown by 0.11 s at most, which
    // leaves room for the frames just before and after the ad.
    EXPECT_NEAR(Time::time(), gameTime + 0.05, 0.06) << "game time stood still behind the ad";
    EXPECT_FALSE(manager().isInterstitialReady("")) << "a shown ad is used up";
}

// In a window the countdown ends with a close button; the player's tap closes the card.
TEST_F(TestAdsControllerTest, LiveInterstitialWaitsForTheCloseButton) {
    bindNetwork(false);
    setLevel(3);
    manager().check();
    wait(1.05);
    manager().realShowInterstitial("level_end", "");
    frames(1);
    GameObject* close = network().gameObject().findByPath("TestInterstitial/Card/Close");
    ASSERT_TRUE(close);
    // The button is in the card from the start but inactive, so a player cannot close the ad
    // before the countdown ends.
    EXPECT_FALSE(close->activeSelf());
    wait(5.05);
    EXPECT_TRUE(close->activeSelf());
    wait(10);
    EXPECT_TRUE(network().isShowing()) << "only the player closes it";
    EXPECT_EQ(Time::timeScale(), 0.0f);
    close->getComponent<Button>()->press();
    // In live mode the close is reported from the network's thread, so the number of frames until
    // the game resumes is not fixed.
    EXPECT_TRUE(frameUntil([] { return Time::timeScale() == 1.0f; }));
    EXPECT_FALSE(network().isShowing());
}

// The card takes every touch: the game's dialog under it cannot be pressed, its own close
// button can.
TEST_F(TestAdsControllerTest, TheCardIsOnTopOfTheGamesDialogs) {
    bindNetwork(false);
    GameObject* dialog = engine->world().createObject("Dialog");
    dialog->addComponent<RectTransform>();
    auto* canvas = dialog->addComponent<Canvas>();
    // Gives the dialog a raised sorting order, so the card has to lie above 10 to take its
    // touches.
    canvas->setSortingOrder(10);
    canvas->followMainCamera = true;
    dialog->addComponent<GraphicRaycaster>();
    GameObject* next = engine->world().createObject("Next", dialog);
    auto* rect = next->addComponent<RectTransform>();
    // Stretches the button over the whole dialog, so both tap points used below would hit it if
    // the card let them through.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    next->addComponent<Image>();
    int presses = 0;
    next->addComponent<Button>()->onClick.add([&] { ++presses; });
    // Down and up at the same point within one frame make a complete press that goes through the
    // raycast, unlike a direct call to press().
    auto tap = [&](Vec2 at) {
        Input::pushPointer({PointerEvent::Kind::Down, at});
        Input::pushPointer({PointerEvent::Kind::Up, at});
        frames(1);
    };
    tap({400, 300});
    ASSERT_EQ(presses, 1) << "the dialog's button works without an ad";

    setLevel(3);
    manager().check();
    wait(1.05);
    manager().realShowInterstitial("level_end", "");
    // Past the 5 s countdown, so the close button is active when it is tapped further down.
    wait(5.1);
    tap({400, 300});
    tap({20, 20});
    EXPECT_EQ(presses, 1);
    GameObject* close = network().gameObject().findByPath("TestInterstitial/Card/Close");
    ASSERT_TRUE(close && close->activeInHierarchy());
    // Tapped at its place on the screen, which shows that nothing on the card covers its own
    // button.
    tap(close->getComponent<RectTransform>()->screenRect().center());
    EXPECT_TRUE(frameUntil([] { return Time::timeScale() == 1.0f; }));
    EXPECT_FALSE(network().isShowing());
}

// The video completes at the end of its 15 s and then closes; the reward follows the close.
TEST_F(TestAdsControllerTest, RewardedVideoCompletesThenCloses) {
    manager().check();
    wait(1.05);
    std::vector<std::string> heard;
    manager().onRewardVideoClose.add([&](const std::string& f) { heard.push_back("close " + f); });
    manager().onRewardVideoComplete.add(
        [&](const std::string& f) { heard.push_back("reward " + f); });
    // The tag given here is what both listeners receive, which is how the reward finds its
    // buttons.
    ASSERT_TRUE(manager().showRewardVideo("skip_level"));
    frames(1);
    ASSERT_TRUE(shown("TestRewardVideo"));
    // Ends at 14.9 s with nothing reported; the next 0.15 s passes the 15 s mark, and one more
    // frame delivers both reports.
    wait(14.9);
    EXPECT_TRUE(heard.empty());
    wait(0.15);
    frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"close skip_level", "reward skip_level"}));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(shown("TestRewardVideo"));
}

// A show request that finds nothing ready still reports its close, so the game goes on.
TEST_F(TestAdsControllerTest, EveryShowRequestGetsAClose) {
    std::vector<std::string> heard;
    manager().onRewardVideoClose.add([&](const std::string& f) { heard.push_back(f); });
    // No check() has run, so nothing was ever requested or filled. The time scale goes to 0 all
    // the same, and only the reported close brings it back to 1.
    manager().realShowInterstitial("weakup", "");
    EXPECT_EQ(Time::timeScale(), 0.0f);
    frames(1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(network().showRewardVideo());
    frames(1);
    // One entry, from the video: the interstitial's close does not reach the video's listeners.
    EXPECT_EQ(heard.size(), 1u);
}

// The banner is a 160-unit strip along the bottom, above the game's dialogs.
TEST_F(TestAdsControllerTest, BannerStripAlongTheBottom) {
    Screen::setSize(720, 1280);
    setLevel(2);
    manager().showBanner();
    frames(1);
    GameObject* strip = network().gameObject().findByPath("TestBanner/Strip");
    ASSERT_TRUE(strip);
    Rect r = strip->getComponent<RectTransform>()->screenRect();
    EXPECT_FLOAT_EQ(r.min().y, 0);
    EXPECT_FLOAT_EQ(r.size().y, TestAdsController::bannerHeight);
    EXPECT_FLOAT_EQ(r.size().x, 720);
    manager().showBanner();
    EXPECT_EQ(network().gameObject().getComponentsInChildren<RectTransform>().size(), 3u)
        << "one strip, however often it is asked for";
    // Hiding keeps the object for the next time it is made visible, while removeBanner() destroys
    // it. The last check therefore looks for the child itself and not through shown().
    manager().setBannerVisibility(false);
    EXPECT_FALSE(shown("TestBanner"));
    manager().setBannerVisibility(true);
    EXPECT_TRUE(shown("TestBanner"));
    manager().removeBanner();
    frames(1);
    EXPECT_FALSE(network().gameObject().findChild("TestBanner"));
}

}  // namespace
}  // namespace gs
