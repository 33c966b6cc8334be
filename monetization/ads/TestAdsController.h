#pragma once

// The desktop's test ad network, bound by `--ads test`. It behaves as a network's SDK does:
// a request fills after a short real-time delay, every report is raised on a thread of its own,
// and a show request that finds nothing ready still reports its close. Its ads are the game's
// own UI on top of everything: an interstitial card with a countdown and, once it runs out, a
// close button; a rewarded video that reports completion at the end of its countdown and then
// closes; a banner strip over the bottom 160 units of the screen.
//
// Each report has been raised on the network's thread before the frame goes on, so a run's
// trace repeats exactly and a recorded game replays; in a headless run (`simulated`) the
// interstitial also closes itself when its countdown ends.

#include "monetization/ads/AdsControllerBase.h"
#include "platform/core/Ref.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gs {

class GameObject;
class LevelNumberText;

class TestAdsController final : public AdsControllerBase {
    GS_COMPONENT(TestAdsController)

public:
    // Real seconds, from the request or from the moment the ad showed.
    static constexpr double fillDelay = 1.0;
    static constexpr double interstitialSeconds = 5.0;
    static constexpr double rewardVideoSeconds = 15.0;
    static constexpr int bannerHeight = 160;

    // Binds this network for every later AdsControllerBase::getAdsController().
    static void bindToGame(bool simulated);

    TestAdsController();
    TestAdsController(const TestAdsController& o);
    ~TestAdsController() override;

    bool simulated = false;

    bool showInterstitial(const std::string& unitID) override;
    bool isInterstitialReady(const std::string& unitID) override;
    void loadInterstitial(const std::string& unitID) override;
    bool isRewardVideoReady() override;
    bool showRewardVideo() override;
    void loadRewardedVideo() override;
    void showBanner() override;
    void setBannerVisibility(bool visible) override;
    void removeBanner() override;
    void loadNativeAd() override;
    bool isNativeAdReady() override;
    void showNativeAd(int rootY) override;
    void dismissNativeAd() override;
    bool hasNetwork() const override { return true; }

    void onUpdate() override;
    void onDestroy() override;

    // The ad on screen, if any; tests and the autopilot look at it.
    bool isShowing() const { return showing.has_value(); }
    GameObject* bannerObject() const { return banner.get(); }

private:
    class ReportThread;
    struct Fill {
        bool ready = false;
        std::optional<double> due;  // a request under way
    };
    enum class Kind { Interstitial, RewardVideo };
    struct Showing {
        Kind kind = Kind::Interstitial;
        double start = 0;
        Ref<GameObject> ui;
        // The seconds left, through the localised "closes in" or "reward in" text.
        Ref<LevelNumberText> countdown;
        Ref<GameObject> closeButton;
    };

    static double lengthOf(Kind kind);
    void request(Fill& fill);
    // Raises a report on the network's thread.
    void raise(std::function<void()> report);
    void show(Kind kind, const char* templatePath);
    void finish(bool completed);

    std::unique_ptr<ReportThread> reports;
    Fill interstitial, video, native;
    std::optional<Showing> showing;
    Ref<GameObject> banner;
};

}  // namespace gs
