#include "monetization/ads/AdPlacement.h"

#include "monetization/ads/AdsManager.h"

#include <memory>

namespace gs {

void AdPlacement::levelFinished() {
    ++AdsManager::Instance().levelTimes;
}

void AdPlacement::beforeNextLevel(const Object& owner, std::function<void()> next) {
    AdsManager& ads = AdsManager::Instance();
    if (!ads.showInterstitial(levelEnd, "")) {
        ads.check();
        next();
        return;
    }
    auto id = std::make_shared<Event<>::Id>();
    *id = ads.onInterstitialClose.add(owner, [id, next = std::move(next)] {
        AdsManager& manager = AdsManager::Instance();
        manager.onInterstitialClose.remove(*id);
        manager.check();
        next();
    });
}

}  // namespace gs
