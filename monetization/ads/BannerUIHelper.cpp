/*
 * Asks the ads manager whether the banner is enabled and lays the element out to match, at start
 * and after each scene load. `onStart` must take the original offset before `updateStatus` may
 * move anything; `inited` marks that.
 */
#include "monetization/ads/BannerUIHelper.h"

#include "monetization/ads/AdsManager.h"
#include "platform/core/GameObject.h"
#include "platform/data/SceneManager.h"
#include "platform/ui/RectTransform.h"

namespace gs {

void BannerUIHelper::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("bannerBG", bannerBG);
}

void BannerUIHelper::onCreate() {
    SceneManager::sceneLoaded().add(this, &BannerUIHelper::OnLevelFinishedLoading);
}

void BannerUIHelper::onDestroy() {
    SceneManager::sceneLoaded().remove(this, &BannerUIHelper::OnLevelFinishedLoading);
}

void BannerUIHelper::onStart() {
    if (auto* rect = gameObject().getComponent<RectTransform>())
        offsetMin = rect->offsetMin();
    inited = true;
    updateStatus();
}

void BannerUIHelper::OnLevelFinishedLoading(const std::string&) {
    updateStatus();
}

void BannerUIHelper::updateStatus() {
    // The loading screen is drawn whole: no banner has a place there yet.
    if (SceneManager::activeSceneName() == "Loading") {
        if (GameObject* backdrop = bannerBG.get())
            backdrop->setActive(false);
        return;
    }
    // A scene load can be reported before `onStart`; moving the element then would use an offset
    // not yet taken.
    if (!inited)
        return;
    AdsManager& ads = AdsManager::Instance();
    const bool enabled = ads.isbannerEnabled();
    if (GameObject* backdrop = bannerBG.get())
        backdrop->setActive(enabled);
    if (auto* rect = gameObject().getComponent<RectTransform>()) {
        // An original bottom offset of 20 becomes 180 with the banner on and 20 again with it off.
        const float lift = enabled ? static_cast<float>(ads.getBannerAdaptHeight()) : 0.0f;
        rect->setOffsetMin({offsetMin.x, offsetMin.y + lift});
    }
}

}  // namespace gs
