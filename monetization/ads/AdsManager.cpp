#include "monetization/ads/AdsManager.h"

#include "monetization/AnalyticsImp.h"
#include "monetization/ads/HelpManager.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/time/MainThreadDispatcher.h"
#include "platform/time/Time.h"
#include "platform/time/Timer.h"
#include "services/PrefKeys.h"
#include "services/PrefManager.h"
#include "services/RemoteConfig.h"
#include "services/SoundManager.h"

#include <algorithm>

namespace gs {

namespace {

// How long after an ad's close a return to the game still counts as coming back from the ad.
constexpr double kAdReturnHold = 3.0;
constexpr double kWeakupDelay = 0.3;
constexpr const char* kWeakup = "weakup";

RemoteConfig& config() {
    return RemoteConfig::Instance();
}

}  // namespace

Ref<AdsManager> AdsManager::instance;

// Returns the living manager or builds one. `setUp` sets `ready`, so an `onCreate` that comes
// later finds the work done and does not subscribe a second time.
AdsManager& AdsManager::Instance() {
    if (AdsManager* existing = instance.get())
        return *existing;
    GameObject* holder = service<World>().createObject("AdsManager");
    holder->keepAcrossScenes();
    auto* manager = holder->addComponent<AdsManager>();
    // While a scene is being built the world holds back onCreate; the manager is wanted now.
    if (!manager->ready)
        manager->setUp();
    return *manager;
}

void AdsManager::onCreate() {
    if (ready)
        return;
    if (AdsManager* existing = instance.get(); existing && existing != this) {
        // Two managers would both pause the game for one ad and restore it twice.
        log::warn("A second AdsManager on \"{}\" is removed; the game keeps the first one",
                  gameObject().name());
        service<World>().destroy(*this);
        return;
    }
    setUp();
}

// Order matters: `self` and `adsController` are set before the subscriptions, because a report may
// arrive on another thread the moment a handler is added, and the handler reads `self` to post its
// work.
void AdsManager::setUp() {
    ready = true;
    instance = this;
    self = this;
    // The reports reach the game only through a dispatcher; the persistent root brings one,
    // a world without that root has none.
    if (!service<World>().findFirst<MainThreadDispatcher>())
        gameObject().addComponent<MainThreadDispatcher>();
    AdsControllerBase& controller = AdsControllerBase::getAdsController();
    adsController = &controller;
    // `onDestory` removes these by position, so the order here must match its indexes 0 to 6.
    subscriptions = {
        controller.onInterstitialClosed.add([this] { onInterstitialClose1(); }),
        controller.onRewardVideoClose.add([this] { onRewardVideoClose1(); }),
        controller.onRewardVideoComplete.add([this] { onRewardVideoComplete1(); }),
        controller.onRewardVideoLoaded.add([this] { onRewardVideoLoaded1(); }),
        controller.onInterstitialClick.add([this] { onInterstitialClick1(); }),
        controller.onRewardVideoClick.add([this] { onRewardVideoClick1(); }),
        controller.onNativeAdLoaded.add([this] { onNativeAdsLoaded1(); }),
    };
}

// A rejected duplicate never ran `setUp`: it has no controller to unsubscribe from and leaves
// `instance` pointing at the first manager.
void AdsManager::onDestroy() {
    onDestory();
    if (instance.get() == this)
        instance = nullptr;
}

void AdsManager::onDestory() {
    AdsControllerBase* controller = adsController.get();
    if (!controller)
        return;
    controller->onInterstitialClosed.remove(subscriptions[0]);
    controller->onRewardVideoClose.remove(subscriptions[1]);
    controller->onRewardVideoComplete.remove(subscriptions[2]);
    controller->onRewardVideoLoaded.remove(subscriptions[3]);
    controller->onInterstitialClick.remove(subscriptions[4]);
    controller->onRewardVideoClick.remove(subscriptions[5]);
    controller->onNativeAdLoaded.remove(subscriptions[6]);
    subscriptions = {};
}

void AdsManager::setAdsRemoved() {
    service<Device>().store().setInt(PrefKeys::adsRemoved.key, 1);
}

bool AdsManager::isAdsRemoved() {
    return service<Device>().store().getInt(PrefKeys::adsRemoved.key,
                                            PrefKeys::adsRemoved.absent) == 1;
}

bool AdsManager::isInterstitialReady(const std::string& unitID) {
    if (!HelpManager::adsEnabled || config().is_interstitial_open == 0)
        return false;
    AdsControllerBase* controller = adsController.get();
    return controller && controller->isInterstitialReady(unitID);
}

void AdsManager::loadInterstitial(const std::string& unitID) {
    if (isAdsRemoved()) {
        log::error("dvn 购买了去广告，不加载插页");
        return;
    }
    if (config().is_interstitial_open == 0 || !HelpManager::adsEnabled ||
        isInterstitialReady(unitID))
        return;
    // Loading starts one level early so that an ad can be there when showing begins: with
    // `interstitial_level_show` at 5, loads pass from level 4 and shows from level 5.
    if (PrefManager::getCurrentLevel() < config().interstitial_level_show - 1) {
        log::error("dvn 未达到关卡要求，不加载插页");
        return;
    }
    if (AdsControllerBase* controller = adsController.get())
        controller->loadInterstitial(unitID);
}

bool AdsManager::showInterstitial(const std::string& from, const std::string& unitID) {
    if (isAdsRemoved() || config().is_interstitial_open == 0 || !HelpManager::adsEnabled)
        return false;
    if (PrefManager::getCurrentLevel() < config().interstitial_level_show)
        return false;
    // Either condition is enough. With intervals of 60 s and 3 levels, 20 s after the last ad is
    // too soon at 2 finished levels but allowed at 3. `lastInterstitialShowTime` starts at 0, so
    // the first wait counts from the start of the run.
    const bool timeDue = Time::realtimeSinceStartup() - lastInterstitialShowTime >=
                         config().interstitial_time_interval;
    if (!timeDue && levelTimes < config().interstitial_level_interval)
        return false;
    AdsControllerBase* controller = adsController.get();
    if (controller && controller->isInterstitialReady(unitID)) {
        realShowInterstitial(from, unitID);
        return true;
    }
    loadInterstitial(unitID);
    return false;
}

// The pause comes before the controller call, because a controller may report the close during
// that call and the restore needs the scale `pauseGame` saved. `levelTimes` restarts here, at the
// show, while the time interval restarts at the close.
void AdsManager::realShowInterstitial(const std::string& from, const std::string& unitID) {
    interstitialFrom = from;
    unPauseFromAds = true;
    levelTimes = 0;
    pauseGame();
    if (AdsControllerBase* controller = adsController.get())
        controller->showInterstitial(unitID);
    AnalyticsImp::LogAppEvent("AD_Show_Interstitial", "source", from);
}

bool AdsManager::isRewardVideoReady() {
    if (config().is_rewardvideo_open == 0 || !HelpManager::adsEnabled)
        return false;
    AdsControllerBase* controller = adsController.get();
    return controller && controller->isRewardVideoReady();
}

bool AdsManager::canGetRewardVideo() {
    if (config().is_rewardvideo_open == 0 || !HelpManager::adsEnabled)
        return false;
    AdsControllerBase* controller = adsController.get();
    return controller && controller->hasNetwork();
}

void AdsManager::loadRewardVideo() {
    if (config().is_rewardvideo_open == 0 || !HelpManager::adsEnabled || isRewardVideoReady())
        return;
    if (AdsControllerBase* controller = adsController.get())
        controller->loadRewardedVideo();
}

bool AdsManager::showRewardVideo(const std::string& from) {
    // The opt-out buys away interruptions, not the videos a player asks for.
    if (!isRewardVideoReady())
        return false;
    // The close and complete listeners get this tag later, so it must be set before the video
    // starts.
    videoFrom = from;
    unPauseFromAds = true;
    pauseGame();
    adsController->showRewardVideo();
    AnalyticsImp::LogAppEvent("AD_Show_RewardVideo", "source", from);
    return true;
}

bool AdsManager::isExcludedDevice() {
    const std::string& model = service<Device>().facts().deviceModel();
    const auto& excluded = config().getWithoutBannerDevice();
    return std::find(excluded.begin(), excluded.end(), model) != excluded.end();
}

bool AdsManager::isbannerEnabled() {
    if (isAdsRemoved() || config().is_banner_open == 0 || !HelpManager::adsEnabled)
        return false;
    // One level early here too: a `banner_show_level` of 3 lets the banner on from level 2.
    if (PrefManager::getCurrentLevel() < config().banner_show_level - 1)
        return false;
    return !isExcludedDevice();
}

bool AdsManager::isBannerOnScreen() {
    AdsControllerBase* controller = adsController.get();
    return !bannerPutAway && controller && controller->hasNetwork() && isbannerEnabled();
}

void AdsManager::setBannerUnderDialog(bool dialogOpen) {
    if (bannerPutAway == dialogOpen)
        return;
    bannerPutAway = dialogOpen;
    setBannerVisibility(!dialogOpen);
    onBannerChanged.invoke();
}

void AdsManager::adsSwitchedOff() {
    // The policy now says no banner, so removeBanner() would not reach the controller.
    if (AdsControllerBase* controller = adsController.get())
        controller->removeBanner();
    onBannerChanged.invoke();
}

void AdsManager::showBanner() {
    if (AdsControllerBase* controller = adsController.get(); controller && isbannerEnabled()) {
        controller->showBanner();
        // Asked for while a dialog is up (the checks of a level's end or a return), it waits
        // for the dialog to close.
        if (bannerPutAway)
            controller->setBannerVisibility(false);
    }
}

void AdsManager::setBannerVisibility(bool visible) {
    if (AdsControllerBase* controller = adsController.get(); controller && isbannerEnabled())
        controller->setBannerVisibility(visible);
}

void AdsManager::removeBanner() {
    if (AdsControllerBase* controller = adsController.get(); controller && isbannerEnabled())
        controller->removeBanner();
}

bool AdsManager::isNativeAdReady() {
    AdsControllerBase* controller = adsController.get();
    return config().is_native_open != 0 && controller && controller->isNativeAdReady();
}

void AdsManager::loadNativeAd() {
    AdsControllerBase* controller = adsController.get();
    if (config().is_native_open != 0 && controller && !isExcludedDevice())
        controller->loadNativeAd();
}

void AdsManager::showNativeAd(int rootY) {
    if (AdsControllerBase* controller = adsController.get();
        controller && config().is_native_open != 0)
        controller->showNativeAd(rootY);
}

void AdsManager::dismissNativeAd() {
    AdsControllerBase* controller = adsController.get();
    if (config().is_native_open != 0 && controller && !isExcludedDevice())
        controller->dismissNativeAd();
}

void AdsManager::check() {
    if (!isRewardVideoReady())
        loadRewardVideo();
    if (!isInterstitialReady(""))
        loadInterstitial("");
    if (!isNativeAdReady())
        loadNativeAd();
    showBanner();
}

void AdsManager::pauseGame() {
    ++adsUp;
    SoundManager::Instance().pauseBg();
    TimeScalePre = Time::timeScale();
    // A hold, not a scale of 0: a scene that loads beneath the ad sets its own scale, which
    // must wait for the close instead of running the new level behind the ad.
    service<Clock>().hold();
}

void AdsManager::restoreGame() {
    // A close with no show before it has nothing to give back, and must not take back the
    // pause panel's hold on the music.
    if (adsUp == 0)
        return;
    --adsUp;
    SoundManager::Instance().resumeBg();
    service<Clock>().release();
}

// Runs on real time, since the game clock still stands at 0 when the close handlers start this:
// `restoreGame` is posted after it.
void AdsManager::holdAdReturn() {
    startTimer(
        *this, kAdReturnHold, [this] { unPauseFromAds = false; }, Timeline::Real);
}

// Captures a copy of `self` rather than `this`: the step runs later, and `manager.get()` then
// tells whether there is still a manager to run it on.
void AdsManager::onMainThread(std::function<void(AdsManager&)> step) {
    // A report that arrives as the run ends finds no manager and is dropped.
    MainThreadDispatcher::post([manager = self, step = std::move(step)] {
        if (AdsManager* m = manager.get())
            step(*m);
    });
}

// The flag is set at once, on the reporting thread, so that an app resume handled before the
// posted steps is already known as the ad's. The listeners run while time still stands at 0, and
// the interval to the next interstitial counts from this close.
void AdsManager::onInterstitialClose1() {
    unPauseFromAds = true;
    onMainThread([](AdsManager& m) { m.holdAdReturn(); });
    onMainThread([](AdsManager& m) {
        m.onInterstitialClose.invoke();
        m.restoreGame();
        m.lastInterstitialShowTime = Time::realtimeSinceStartup();
    });
}

// `exchange` reads and clears `rewarded` in one step, so one completion pays one reward even if a
// second close is reported. A video closed early never set the flag and pays nothing.
void AdsManager::onRewardVideoClose1() {
    onMainThread([](AdsManager& m) { m.holdAdReturn(); });
    onMainThread([](AdsManager& m) {
        m.onRewardVideoClose.invoke(m.videoFrom);
        m.restoreGame();
    });
    // The reward goes out after the close, so a button that refreshes on the close already
    // shows its new state when it is rewarded. The listener list belongs to the main thread,
    // so whether anyone listens is asked there.
    if (rewarded.exchange(false))
        onMainThread([](AdsManager& m) { m.onRewardVideoComplete.invoke(m.videoFrom); });
}

// The completion is only noted in `rewarded` here; the reward itself waits for the close.
void AdsManager::onRewardVideoComplete1() {
    unPauseFromAds = true;
    rewarded = true;
    // The clock belongs to the main thread; a watched video postpones the next interstitial
    // from the frame its report arrives in.
    onMainThread([](AdsManager& m) { m.lastInterstitialShowTime = Time::realtimeSinceStartup(); });
}

void AdsManager::onRewardVideoLoaded1() {
    onMainThread([](AdsManager& m) { m.onRewardVideoLoaded.invoke(); });
}

void AdsManager::onNativeAdsLoaded1() {
    onMainThread([](AdsManager& m) { m.onNativeAdLoaded.invoke(); });
}

// Acts on the return, not on the leaving. An ad's own screen can also send the game to the
// background, so a return under the flag ends here. Otherwise, with `interstitial_pause_interval`
// at 30, leaving at 100 s and returning at 135 s gives 35 s, and an interstitial follows if one is
// ready.
void AdsManager::onApplicationPause(bool paused) {
    if (paused) {
        pauseStartTime = Time::realtimeSinceStartup();
        return;
    }
    if (unPauseFromAds)
        return;
    check();
    if (Time::realtimeSinceStartup() - pauseStartTime >= config().interstitial_pause_interval &&
        isInterstitialReady(""))
        startTimer(
            *this, kWeakupDelay, [this] { realShowInterstitial(kWeakup, ""); }, Timeline::Real);
}

}  // namespace gs
