/*
 * Runs the real ads manager over a scripted network and checks when ads load, show and report
 * back. A test sets level, clock, configuration and readiness, asks the manager for an ad, then
 * reads the controller's counters, the time scale and the traced events. Reports from the network
 * may come from a worker thread; their effects appear only once a frame has run on the main
 * thread, so tests call frames() between a report and its checks. Refusals are tested with all
 * other conditions met, so that a single rule explains each one.
 */
#include "monetization/ads/AdsManager.h"
#include "platform/core/Context.h"

#include "platform/core/Log.h"
#include "platform/time/Time.h"
#include "tests/monetization/ads/AdsFixture.h"

#include <optional>
#include <thread>

namespace gs {
namespace {

class AdsManagerTest : public test::AdsFixture {};

// Both lines must match the manager's log text. The first says the level is too low, the second
// that ad removal was bought; either way no interstitial is loaded.
constexpr const char* kLevelTooLow = "dvn 未达到关卡要求，不加载插页";
constexpr const char* kAdsRemoved = "dvn 购买了去广告，不加载插页";

// With the default configuration, by level number: whether check() loads an interstitial or
// refuses with the level line, whether a ready one is shown 100 s after the start, whether the
// banner is on.
TEST_F(AdsManagerTest, LevelThresholdsForLoadingShowingAndTheBanner) {
    struct Case {
        int level;
        bool loads, shows, banner;
    };
    // Level 2 lies between the two thresholds: it loads an interstitial and has the banner, but a
    // ready ad is still refused. Showing begins at level 3.
    for (const Case c : {Case{0, false, false, false}, Case{1, false, false, false},
                         Case{2, true, false, true}, Case{3, true, true, true}}) {
        SCOPED_TRACE(c.level);
        // Gives each case a new controller, whose counters start at zero.
        restart();
        setLevel(c.level);
        log::Capture logs;
        manager().check();
        EXPECT_EQ(controller().interstitialLoads, c.loads ? 1 : 0);
        EXPECT_EQ(logs.count(kLevelTooLow), c.loads ? 0u : 1u);
        EXPECT_EQ(manager().isbannerEnabled(), c.banner);
        EXPECT_EQ(controller().bannerCalls.size(), c.banner ? 1u : 0u);

        // One long frame carries the clock past the time interval, so only the level decides
        // below. Readiness is set after check(), which therefore found nothing ready and had a
        // reason to load.
        engine->frame(100);
        controller().interstitialReady = true;
        EXPECT_EQ(manager().showInterstitial("level_end", ""), c.shows);
        EXPECT_EQ(controller().interstitialShows, c.shows ? 1 : 0);
    }
}

// A shown interstitial holds game time and the music from the show until the close report,
// whatever the report's thread, then gives back the time scale it found.
TEST_F(AdsManagerTest, InterstitialHoldsTimeUntilItsCloseReport) {
    setLevel(3);
    SoundManager::Instance().playBg();
    // A scale other than 1 tells a true restore apart from a plain reset to 1.
    Time::setTimeScale(0.5f);
    engine->frame(100);
    controller().interstitialReady = true;
    ASSERT_TRUE(manager().showInterstitial("level_end", ""));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(manager().levelTimes, 0);
    EXPECT_TRUE(manager().unPauseFromAds);
    // Three seconds of frames pass, showing that no timeout releases the hold.
    frames(30, 0.1);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "no close report yet";

    int closes = 0;
    manager().onInterstitialClose.add([&] {
        ++closes;
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
    });
    // The worker is joined before this returns, so the report has been raised in full; what
    // remains is the work posted for the next frame.
    controller().fromWorker([&] { controller().onInterstitialClosed.invoke(); });
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the restore waits for the main thread";
    frames(1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    // The interval to the next interstitial counts from the close, in real time, which goes on
    // while game time is held.
    EXPECT_NEAR(manager().lastInterstitialShowTime, Time::realtimeSinceStartup(), 1e-9);

    std::vector<std::string> ops;
    for (const auto& e : eventsOf("music"))
        ops.push_back(e["op"]);
    EXPECT_EQ(ops, (std::vector<std::string>{"play", "pause", "resume"}));
    auto shown = analyticsEvents("AD_Show_Interstitial");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["params"], (nlohmann::json{{"source", "level_end"}}));
}

// Right after an interstitial closed the time interval has not passed: only the level count
// makes the next one due.
TEST_F(AdsManagerTest, AfterAnInterstitialOnlyTheLevelCountMakesTheNextDue) {
    setLevel(5);
    engine->frame(100);
    controller().interstitialReady = true;
    // This one is due by time alone, since no level count has been set.
    ASSERT_TRUE(manager().showInterstitial("level_end", ""));
    controller().onInterstitialClosed.invoke();
    frames(2);

    // The threshold is two levels: a count of 1 is refused and 2 is enough, although hardly any
    // time has passed since the close.
    manager().levelTimes = 1;
    EXPECT_FALSE(manager().showInterstitial("level_end", ""));
    manager().levelTimes = 2;
    EXPECT_TRUE(manager().showInterstitial("level_end", ""));
    EXPECT_EQ(controller().interstitialShows, 2);

    // Due but nothing ready: a load is asked for instead.
    controller().onInterstitialClosed.invoke();
    frames(2);
    controller().interstitialReady = false;
    manager().levelTimes = 2;
    EXPECT_FALSE(manager().showInterstitial("level_end", ""));
    // One load in the whole test means that the successful shows and the close reports asked for
    // none.
    EXPECT_EQ(controller().interstitialLoads, 1);
}

TEST_F(AdsManagerTest, AdsRemovedStopsInterstitialsAndBannerButNotRewardedVideos) {
    // Level 4, the 100 s and the ready ads meet the other conditions, so the purchase alone
    // explains the refusals below.
    setLevel(4);
    AdsManager::setAdsRemoved();
    EXPECT_EQ(store().getInt(PrefKeys::adsRemoved.key), 1);
    EXPECT_TRUE(AdsManager::isAdsRemoved());
    engine->frame(100);
    controller().interstitialReady = true;
    controller().videoReady = true;

    log::Capture logs;
    manager().loadInterstitial("");
    EXPECT_TRUE(logs.contains(kAdsRemoved));
    EXPECT_FALSE(manager().isbannerEnabled());
    EXPECT_FALSE(manager().showInterstitial("level_end", ""));
    manager().showBanner();
    EXPECT_TRUE(controller().bannerCalls.empty());
    // The purchase covers ads that interrupt play; a video the player asks for still runs.
    EXPECT_TRUE(manager().showRewardVideo("skip"));
    EXPECT_EQ(controller().videoShows, 1);
}

// The global switch off: no interstitial, video or banner; native ads go on.
TEST_F(AdsManagerTest, GlobalSwitchOffLeavesOnlyNativeAds) {
    setLevel(4);
    engine->frame(100);
    // Everything is ready before the switch goes off, so each false below comes from the switch
    // and not from a missing ad.
    controller().interstitialReady = controller().videoReady = controller().nativeReady = true;
    HelpManager::adsEnabled = false;
    EXPECT_FALSE(manager().isInterstitialReady(""));
    EXPECT_FALSE(manager().showInterstitial("level_end", ""));
    EXPECT_FALSE(manager().isRewardVideoReady());
    EXPECT_FALSE(manager().showRewardVideo("skip"));
    EXPECT_FALSE(manager().isbannerEnabled());
    EXPECT_TRUE(manager().isNativeAdReady());
    // With no native ad ready, check() asks for one, while the other two kinds stay at zero loads.
    controller().nativeReady = false;
    manager().check();
    EXPECT_EQ(controller().interstitialLoads, 0);
    EXPECT_EQ(controller().videoLoads, 0);
    EXPECT_EQ(controller().nativeLoads, 1);
    EXPECT_TRUE(controller().bannerCalls.empty());
    // A refused show must not hold time, because no close report would come to release it.
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// Each switch of the configuration turns off its own kind only.
TEST_F(AdsManagerTest, ConfigurationSwitches) {
    setLevel(4);
    engine->frame(100);
    // Starts from the defaults and clears just the four switches, so the other settings cannot
    // cause the refusals.
    RemoteConfig off;
    off.is_interstitial_open = off.is_rewardvideo_open = off.is_banner_open = off.is_native_open =
        0;
    RemoteConfig::Instance(off);
    controller().interstitialReady = controller().videoReady = controller().nativeReady = true;
    EXPECT_FALSE(manager().isInterstitialReady(""));
    EXPECT_FALSE(manager().showInterstitial("level_end", ""));
    EXPECT_FALSE(manager().isRewardVideoReady());
    EXPECT_FALSE(manager().isbannerEnabled());
    EXPECT_FALSE(manager().isNativeAdReady());
    manager().showNativeAd(100);
    manager().dismissNativeAd();
    // Both counts only go up, so a sum of zero proves that neither call reached the controller.
    EXPECT_EQ(controller().nativeShows + controller().nativeDismissals, 0);
}

// The model list: the first exact match decides; a configured list replaces the default one.
TEST_F(AdsManagerTest, ExcludedDevicesGetNoBannerAndNoNativeLoading) {
    struct Case {
        const char* model;
        std::vector<std::string> configured;
        bool banner;
    };
    // An empty configured list leaves the default one in force, which holds iPad3,4. The trailing
    // space in the second case breaks the exact match, so that device keeps its banner.
    // Configuring only Pixel 7 frees iPad3,4 and excludes Pixel 7.
    const std::vector<Case> cases = {
        {"iPad3,4", {}, false},         {"iPad3,4 ", {}, true},          {"Pixel 7", {}, true},
        {"iPad3,4", {"Pixel 7"}, true}, {"Pixel 7", {"Pixel 7"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " / " << c.configured.size());
        // The restart comes first because it replaces the device, and the model has to be set on
        // the new one.
        restart();
        service<Device>().facts().setDeviceModel(c.model);
        RemoteConfig record;
        record.withoutBannerDevice = c.configured;
        RemoteConfig::Instance(record);
        setLevel(10);
        EXPECT_EQ(manager().isbannerEnabled(), c.banner);
        manager().loadNativeAd();
        manager().dismissNativeAd();
        manager().showNativeAd(0);
        EXPECT_EQ(controller().nativeLoads, c.banner ? 1 : 0);
        EXPECT_EQ(controller().nativeDismissals, c.banner ? 1 : 0);
        EXPECT_EQ(controller().nativeShows, 1) << "showing has no device rule";
    }
}

// Completed then closed, reported from the network's thread: the close listeners get the tag
// first, then the reward listeners, all on the main thread; closed early: only the close.
TEST_F(AdsManagerTest, RewardFollowsTheCloseOnTheMainThread) {
    for (const bool completed : {true, false}) {
        SCOPED_TRACE(completed);
        restart();
        // Level 0 is too low for interstitials and the banner, yet the video must show: rewarded
        // videos have no level rule.
        setLevel(0);
        controller().videoReady = true;
        std::vector<std::string> heard;
        manager().onRewardVideoClose.add([&](const std::string& from) {
            heard.push_back("close " + from);
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            EXPECT_EQ(Time::timeScale(), 0.0f) << "listeners run before the restore";
        });
        manager().onRewardVideoComplete.add([&](const std::string& from) {
            heard.push_back("reward " + from);
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
        });
        ASSERT_TRUE(manager().showRewardVideo("skip_level"));
        EXPECT_EQ(Time::timeScale(), 0.0f);
        controller().fromWorker([&] {
            // The order matters: the close report settles whether a reward is due, so completion
            // has to be raised before it.
            if (completed)
                controller().onRewardVideoComplete.invoke();
            controller().onRewardVideoClose.invoke();
        });
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(manager().rewarded, false) << "taken at the close report";
        frames(1);
        const std::vector<std::string> expected =
            completed ? std::vector<std::string>{"close skip_level", "reward skip_level"}
                      : std::vector<std::string>{"close skip_level"};
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(Time::timeScale(), 1.0f);
        // A new manager starts with 0 here, and a video closed early leaves it at 0, so it does
        // not delay the next interstitial.
        EXPECT_EQ(manager().lastInterstitialShowTime > 0, completed)
            << "a watched video postpones the next interstitial";
        auto shown = analyticsEvents("AD_Show_RewardVideo");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]["params"], (nlohmann::json{{"source", "skip_level"}}));
        // The trace outlives restart(), so without this the second round would find two shown
        // events.
        events.clear();
    }
}

TEST_F(AdsManagerTest, LoadedReportsReachListenersOnTheMainThread) {
    int videos = 0, natives = 0;
    manager().onRewardVideoLoaded.add([&] {
        ++videos;
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
    });
    manager().onNativeAdLoaded.add([&] {
        ++natives;
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
    });
    // The click reports have no listener in this test; raising them shows that they pass without
    // changing the loaded counts.
    controller().fromWorker([&] {
        controller().onRewardVideoLoaded.invoke();
        controller().onNativeAdLoaded.invoke();
        controller().onInterstitialClick.invoke();
        controller().onRewardVideoClick.invoke();
    });
    EXPECT_EQ(videos + natives, 0);
    frames(1);
    EXPECT_EQ(videos, 1);
    EXPECT_EQ(natives, 1);
}

// Back from the background with an interstitial ready: after an absence of at least the
// configured 60 s, one shows 0.3 s of real time later with the source "weakup".
TEST_F(AdsManagerTest, ReturnFromTheBackground) {
    struct Case {
        double away;
        bool shows;
    };
    // The limit includes its end: 60 s away is enough, 59 s is not.
    for (const Case c : {Case{61, true}, Case{60, true}, Case{59, false}}) {
        SCOPED_TRACE(c.away);
        restart();
        events.clear();
        setLevel(3);
        controller().interstitialReady = true;
        frames(10);
        engine->setPaused(true);
        // Moves real time on without running frames, as happens while the app is suspended.
        engine->clock().passRealTime(c.away);
        engine->setPaused(false);
        // No video is ready, so every check() asks for one; the load count therefore tells how
        // often check() ran.
        EXPECT_EQ(controller().videoLoads, 1) << "a return runs check()";
        // 17 frames at 1/60 s make about 0.28 s, just short of the delay; the three more below
        // bring it to about 0.33 s.
        frames(17);
        EXPECT_EQ(controller().interstitialShows, 0) << "not before 0.3 s";
        frames(3);
        EXPECT_EQ(controller().interstitialShows, c.shows ? 1 : 0);
        auto shown = analyticsEvents("AD_Show_Interstitial");
        ASSERT_EQ(shown.size(), c.shows ? 1u : 0u);
        if (c.shows) {
            EXPECT_EQ(shown[0]["params"], (nlohmann::json{{"source", "weakup"}}));
            EXPECT_EQ(manager().interstitialFrom, "weakup");
            EXPECT_EQ(Time::timeScale(), 0.0f);
        }
    }
}

// Coming back from an ad's own screen, or within 3 s of an ad's close, is no absence: no
// check, no interstitial. After the 3 s it is one again.
TEST_F(AdsManagerTest, ReturnFromAnAdIsNoAbsence) {
    setLevel(3);
    engine->frame(100);
    controller().interstitialReady = true;
    ASSERT_TRUE(manager().showInterstitial("level_end", ""));
    // The 30 frames after the return last half a second, longer than the 0.3 s delay, so an
    // interstitial scheduled by the return would be seen.
    auto away = [&](double seconds) {
        engine->setPaused(true);
        engine->clock().passRealTime(seconds);
        engine->setPaused(false);
        frames(30);
    };
    // The interstitial is still open here. 120 s is twice the absence needed, so only the open ad
    // explains why nothing happens.
    away(120);
    EXPECT_EQ(controller().videoLoads, 0);
    EXPECT_EQ(controller().interstitialShows, 1);

    controller().fromWorker([&] { controller().onInterstitialClosed.invoke(); });
    frames(60, 0.04);  // 2.4 s
    // The close is 2.4 s old when the app leaves, so this return still counts as coming from the
    // ad, even though 120 s go by meanwhile.
    away(120);
    EXPECT_EQ(controller().videoLoads, 0);
    EXPECT_EQ(controller().interstitialShows, 1);

    // Adds 3 s to the 2.4 s and to the half second run inside away(), so frames alone put the
    // close 5.9 s back, beyond the limit.
    frames(60, 0.05);
    away(120);
    EXPECT_EQ(controller().videoLoads, 1);
    EXPECT_EQ(controller().interstitialShows, 2);
}

// The base controller has no ads: nothing is ever ready, nothing shows, nothing is reported.
TEST_F(AdsManagerTest, DoNothingControllerSendsNothing) {
    // Has to come before the first manager() call, because the controller is made together with
    // the manager. The fixture's controller() must not be used in this test: it casts to
    // ScriptedController, which is not what is bound.
    AdsControllerBase::bind({});
    setLevel(10);
    engine->frame(1000);
    ASSERT_EQ(manager().adsController->typeName(), "AdsControllerBase");
    EXPECT_EQ(manager().adsController->gameObject().name(), "AdsControllerBase");
    manager().check();
    // Level, elapsed time and level count would all allow an ad, so the refusals below come from
    // the controller having none.
    manager().levelTimes = 10;
    EXPECT_FALSE(manager().isInterstitialReady(""));
    EXPECT_FALSE(manager().showInterstitial("level_end", ""));
    EXPECT_FALSE(manager().isRewardVideoReady());
    EXPECT_FALSE(manager().showRewardVideo("skip"));
    EXPECT_FALSE(manager().isNativeAdReady());
    // Whether the banner is enabled follows from the level and configuration, not from what the
    // controller can do.
    EXPECT_TRUE(manager().isbannerEnabled());
    manager().showBanner();
    manager().setBannerVisibility(false);
    manager().removeBanner();
    engine->setPaused(true);
    engine->clock().passRealTime(100);
    engine->setPaused(false);
    frames(60);
    EXPECT_TRUE(eventsOf("analytics").empty());
    // A show that the controller turns down must leave game time running.
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// One manager per run, kept across scene loads, with its controller.
TEST_F(AdsManagerTest, OneManagerKeptAcrossScenes) {
    AdsManager& first = manager();
    EXPECT_EQ(&AdsManager::Instance(), &first);
    EXPECT_EQ(first.gameObject().name(), "AdsManager");
    GameObject* other = engine->world().createObject("Stray");
    // Adds a second manager on an object of its own. After two frames it must be gone, with the
    // first still the instance and the only one found in the world.
    other->addComponent<AdsManager>();
    frames(2);
    EXPECT_EQ(&AdsManager::Instance(), &first);
    EXPECT_EQ(engine->world().findAll<AdsManager>().size(), 1u);
}

}  // namespace
}  // namespace gs
