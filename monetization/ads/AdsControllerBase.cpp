/*
 * Supplies the do-nothing ad operations and builds the controller the game talks to. A stored
 * factory picks the type: `bind` must set it before `getAdsController` runs, since a controller
 * already made is not exchanged.
 */
#include "monetization/ads/AdsControllerBase.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace gs {

namespace {

// Built at first use, so `bind` never meets an unconstructed function object.
AdsControllerBase::Binding& binding() {
    static AdsControllerBase::Binding b;
    return b;
}

}  // namespace

bool AdsControllerBase::showInterstitial(const std::string&) {
    return false;
}
bool AdsControllerBase::isInterstitialReady(const std::string&) {
    return false;
}
void AdsControllerBase::loadInterstitial(const std::string&) {}
bool AdsControllerBase::isRewardVideoReady() {
    return false;
}
bool AdsControllerBase::showRewardVideo() {
    return false;
}
void AdsControllerBase::loadRewardedVideo() {}
void AdsControllerBase::showBanner() {}
void AdsControllerBase::setBannerVisibility(bool) {}
void AdsControllerBase::removeBanner() {}
void AdsControllerBase::loadNativeAd() {}
bool AdsControllerBase::isNativeAdReady() {
    return false;
}
void AdsControllerBase::showNativeAd(int) {}
void AdsControllerBase::dismissNativeAd() {}

// Makes a new holder and a new controller at each call, so the caller keeps the reference. The
// holder is made persistent before the controller is attached.
AdsControllerBase& AdsControllerBase::getAdsController() {
    GameObject* holder = service<World>().createObject("AdsControllerBase");
    holder->keepAcrossScenes();
    if (binding())
        return binding()(*holder);
    return *holder->addComponent<AdsControllerBase>();
}

void AdsControllerBase::bind(Binding b) {
    binding() = std::move(b);
}

}  // namespace gs
