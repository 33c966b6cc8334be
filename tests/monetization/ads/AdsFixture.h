#pragma once

#include "monetization/ads/AdsControllerBase.h"
#include "monetization/ads/AdsManager.h"
#include "monetization/ads/HelpManager.h"
#include "platform/core/GameObject.h"
#include "services/PrefKeys.h"
#include "services/RemoteConfig.h"
#include "services/SoundManager.h"
#include "tests/services/ServicesFixture.h"

#include <string>
#include <thread>
#include <vector>

namespace gs::test {

// A network whose answers the test sets and whose requests it counts. Reports are raised by
// the test, from the main thread or from a thread of its own.
class ScriptedController final : public AdsControllerBase {
    GS_COMPONENT(ScriptedController)
public:
    ScriptedController() = default;
    ScriptedController(const ScriptedController&) = default;

    bool interstitialReady = false, videoReady = false, nativeReady = false;
    int interstitialLoads = 0, videoLoads = 0, nativeLoads = 0, nativeShows = 0,
        nativeDismissals = 0;
    int interstitialShows = 0, videoShows = 0;
    std::vector<std::string> bannerCalls;

    bool showInterstitial(const std::string&) override { return ++interstitialShows, true; }
    bool isInterstitialReady(const std::string&) override { return interstitialReady; }
    void loadInterstitial(const std::string&) override { ++interstitialLoads; }
    bool isRewardVideoReady() override { return videoReady; }
    bool showRewardVideo() override { return ++videoShows, true; }
    void loadRewardedVideo() override { ++videoLoads; }
    void showBanner() override { bannerCalls.push_back("show"); }
    void setBannerVisibility(bool visible) override {
        bannerCalls.push_back(visible ? "visible" : "hidden");
    }
    void removeBanner() override { bannerCalls.push_back("remove"); }
    void loadNativeAd() override { ++nativeLoads; }
    bool isNativeAdReady() override { return nativeReady; }
    void showNativeAd(int) override { ++nativeShows; }
    void dismissNativeAd() override { ++nativeDismissals; }
    // False stands for the do-nothing controller: no network that could ever fill.
    bool network = true;
    bool hasNetwork() const override { return network; }

    // Raises `reports` in order on a thread other than the main one, and waits for it.
    template <class F>
    void fromWorker(F reports) {
        std::thread worker(reports);
        worker.join();
    }
};

// The real manager over a scripted controller, defaults of the remote configuration, and a
// device with a fresh data folder.
class AdsFixture : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        bindScripted();
        RemoteConfig::Instance(RemoteConfig{});
        HelpManager::adsEnabled = true;
    }
    void TearDown() override {
        engine.reset();
        AdsControllerBase::bind({});
        RemoteConfig::reset();
        HelpManager::adsEnabled = true;
        ServicesFixture::TearDown();
    }

    static void bindScripted() {
        AdsControllerBase::bind([](GameObject& holder) -> AdsControllerBase& {
            return *holder.addComponent<ScriptedController>();
        });
    }

    // A new run on the same data folder: the manager and its controller are made afresh.
    void restart() { restartGame(); }
    AdsManager& manager() { return AdsManager::Instance(); }
    ScriptedController& controller() {
        return *static_cast<ScriptedController*>(manager().adsController.get());
    }
    void setLevel(int level) { store().setInt(PrefKeys::currentLevel.key, level); }
    // Frames of real time; the dispatcher runs what was posted in the first of them.
    void frames(int n, double seconds = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            engine->frame(seconds);
    }
    const std::thread::id mainThread = std::this_thread::get_id();

    std::vector<nlohmann::json> analyticsEvents(std::string_view name) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : eventsOf("analytics"))
            if (e["kind"] == "event" && e["name"] == name)
                out.push_back(e);
        return out;
    }
};

}  // namespace gs::test
