#pragma once

// The game's one entry to advertising: when interstitials may load and show, when rewarded
// videos, the banner and native ads are on offer. It drives the bound ad-network controller
// and, while a full-screen ad is up, holds game time at 0 and pauses the music until the ad
// reports its close. The controller's reports may come on any thread: the handlers change only
// the manager's own flags there, and everything else (listeners, time scale, music, timers)
// is posted to the main thread, where it runs in posting order.
//
// Made on first use of `Instance()`: an object "AdsManager" kept across scene loads, with the
// controller from AdsControllerBase::getAdsController() beside it. All times are real seconds
// since the start.

#include "monetization/ads/AdsControllerBase.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

#include <array>
#include <atomic>
#include <functional>
#include <string>

namespace gs {

class AdsManager final : public Behaviour {
    GS_COMPONENT(AdsManager)

public:
    // Needs a running world: the first call builds the manager in it.
    static AdsManager& Instance();
    // The manager if one lives, without making one.
    static AdsManager* existing() { return instance.get(); }

    AdsManager() = default;
    // A copy is a new manager with nothing of the original's state.
    AdsManager(const AdsManager& o) : Behaviour(o) {}

    // Listeners run on the main thread. The tag is the source the video was shown for.
    Event<const std::string&> onRewardVideoClose;
    Event<const std::string&> onRewardVideoComplete;
    Event<> onRewardVideoLoaded;
    Event<> onInterstitialClose;
    Event<> onNativeAdLoaded;

    // When the last interstitial closed or the last rewarded video completed.
    double lastInterstitialShowTime = 0;
    // Finished levels since the last interstitial; at `interstitial_level_interval` one is due.
    int levelTimes = 0;
    double pauseStartTime = 0;
    // The current or latest background stay is an ad's own.
    std::atomic<bool> unPauseFromAds{false};
    std::string interstitialFrom;
    std::string videoFrom;
    std::atomic<bool> rewarded{false};
    float TimeScalePre = 1;
    Ref<AdsControllerBase> adsController;

    static void setAdsRemoved();
    static bool isAdsRemoved();

    bool isInterstitialReady(const std::string& unitID);
    void loadInterstitial(const std::string& unitID);
    // The placement check: shows one when the policy allows and one is ready.
    bool showInterstitial(const std::string& from, const std::string& unitID);
    // Shows without any policy check.
    void realShowInterstitial(const std::string& from, const std::string& unitID);

    bool isRewardVideoReady();
    // Whether a rewarded video can come at all: videos switched on, ads allowed, and a
    // network behind the controller.
    bool canGetRewardVideo();
    void loadRewardVideo();
    bool showRewardVideo(const std::string& from);

    bool isbannerEnabled();
    // Whether a banner is on screen: allowed, with a network behind the controller to show it,
    // and not put away for a dialog. What the layout keeps clear of.
    bool isBannerOnScreen();
    // Puts the banner away while a dialog is open, so no dialog's control sits under it.
    void setBannerUnderDialog(bool dialogOpen);
    // The remote switch turned the ads off: the banner goes now, not at the next launch.
    void adsSwitchedOff();
    // Told whenever what isBannerOnScreen answers may have changed.
    Event<> onBannerChanged;
    void showBanner();
    void setBannerVisibility(bool visible);
    void removeBanner();
    // The height the banner covers at the bottom of the screen, in UI units.
    int getBannerAdaptHeight() const { return 160; }

    bool isNativeAdReady();
    void loadNativeAd();
    void showNativeAd(int rootY);
    void dismissNativeAd();

    // From a show request until its close report has been handled on the main thread.
    bool fullScreenAdUp() const { return adsUp > 0; }

    // Loads what is not ready and shows the banner.
    void check();
    // Lets go of the controller's reports.
    void onDestory();

    // The controller's reports; any thread.
    void onInterstitialClose1();
    void onRewardVideoClose1();
    void onRewardVideoComplete1();
    void onRewardVideoLoaded1();
    void onInterstitialClick1() {}
    void onRewardVideoClick1() {}
    void onNativeAdsLoaded1();

    void onCreate() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

private:
    void setUp();
    // The device is on the configured list of models that get no banner.
    bool isExcludedDevice();
    void pauseGame();
    void restoreGame();
    // Starts the 3 s that keep a return from the ad's own screen from counting as an absence.
    void holdAdReturn();
    // Runs `step` on the manager at the dispatcher's next update, if the manager still lives.
    void onMainThread(std::function<void(AdsManager&)> step);

    static Ref<AdsManager> instance;
    // Read by the controller's thread, written once before the subscriptions exist.
    Ref<AdsManager> self;
    std::array<AdCallback<>::Id, 7> subscriptions{};
    bool ready = false;
    // Show requests whose close has not been handled yet.
    int adsUp = 0;
    bool bannerPutAway = false;
};

}  // namespace gs
