#include "monetization/ads/AdPlacement.h"

#include "monetization/ads/AdsManager.h"

#include <memory>

namespace gs {

namespace {
// The owner whose next level waits for an interstitial to close.
Handle waiting;
}  // namespace

void AdPlacement::levelFinished() {
    ++AdsManager::Instance().levelTimes;
}

void AdPlacement::beforeNextLevel(const Object& owner, std::function<void()> next) {
    // A second press while the ad is up changes nothing: the level it asked for comes when the
    // ad closes.
    if (Object::resolve(waiting))
        return;
    AdsManager& ads = AdsManager::Instance();
    if (!ads.showInterstitial(levelEnd, "")) {
        ads.check();
        next();
        return;
    }
    waiting = owner.handle();
    auto id = std::make_shared<Event<>::Id>();
    *id = ads.onInterstitialClose.add(owner, [id, next = std::move(next)] {
        waiting = {};
        AdsManager& manager = AdsManager::Instance();
        manager.onInterstitialClose.remove(*id);
        manager.check();
        next();
    });
}

}  // namespace gs
