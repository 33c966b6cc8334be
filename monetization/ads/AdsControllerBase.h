#pragma once

// The interface to an ad network. This base is the controller the game binds by default: it
// has no ads, so nothing is ever ready and nothing shows. A network binding derives from it,
// overrides the operations and raises the callbacks below, from any thread it likes. A binding
// must report ready only when it can show, and must report a close for every show request it
// gets, or the game stays frozen behind the ad.

#include "monetization/ads/AdCallback.h"
#include "platform/core/Behaviour.h"

#include <functional>
#include <string>

namespace gs {

class GameObject;

class AdsControllerBase : public Behaviour {
    GS_COMPONENT(AdsControllerBase)

public:
    AdsControllerBase() = default;
    AdsControllerBase(const AdsControllerBase& o) = default;

    AdCallback<> onInterstitialClosed;
    AdCallback<> onRewardVideoLoaded;
    AdCallback<> onRewardVideoClose;
    // Raised before onRewardVideoClose of the same video.
    AdCallback<> onRewardVideoComplete;
    AdCallback<> onRewardVideoClick;
    AdCallback<> onInterstitialClick;
    AdCallback<> onNativeAdLoaded;
    AdCallback<const std::string&> onNativeAdClick;

    virtual bool showInterstitial(const std::string& unitID);
    virtual bool isInterstitialReady(const std::string& unitID);
    virtual void loadInterstitial(const std::string& unitID);
    virtual bool isRewardVideoReady();
    virtual bool showRewardVideo();
    virtual void loadRewardedVideo();
    virtual void showBanner();
    virtual void setBannerVisibility(bool visible);
    virtual void removeBanner();
    virtual void loadNativeAd();
    virtual bool isNativeAdReady();
    virtual void showNativeAd(int rootY);
    virtual void dismissNativeAd();
    // Whether an ad network stands behind this controller at all. This base has none, so a
    // screen can say at once that no video will come, instead of waiting for one for good.
    virtual bool hasNetwork() const { return false; }

    // Makes the persistent object "AdsControllerBase" and attaches the bound controller to it.
    static AdsControllerBase& getAdsController();

    // Attaches a network's controller to the object `getAdsController` made; empty binds this
    // do-nothing base. The command line's `--ads` chooses it before the first scene.
    using Binding = std::function<AdsControllerBase&(GameObject& holder)>;
    static void bind(Binding binding);
};

}  // namespace gs
