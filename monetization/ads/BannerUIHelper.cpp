#include "monetization/ads/BannerUIHelper.h"

#include "monetization/ads/AdsManager.h"
#include "platform/core/GameObject.h"
#include "platform/data/SceneManager.h"
#include "platform/ui/RectTransform.h"
#include "ui/DialogController.h"

namespace gs {

void BannerUIHelper::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("bannerBG", bannerBG);
}

void BannerUIHelper::onCreate() {
    SceneManager::sceneLoaded().add(this, &BannerUIHelper::OnLevelFinishedLoading);
    AdsManager::Instance().onBannerChanged.add(this, &BannerUIHelper::updateStatus);
}

void BannerUIHelper::onDestroy() {
    SceneManager::sceneLoaded().remove(this, &BannerUIHelper::OnLevelFinishedLoading);
    if (AdsManager* ads = AdsManager::existing())
        ads->onBannerChanged.remove(this, &BannerUIHelper::updateStatus);
    if (DialogController* dialogs = watched.get()) {
        dialogs->onDialogsOpened.remove(this, &BannerUIHelper::onDialogsOpened);
        dialogs->onDialogsClosed.remove(this, &BannerUIHelper::onDialogsClosed);
    }
}

void BannerUIHelper::onDialogsOpened() {
    AdsManager::Instance().setBannerUnderDialog(true);
}

void BannerUIHelper::onDialogsClosed() {
    AdsManager::Instance().setBannerUnderDialog(false);
}

void BannerUIHelper::onStart() {
    if (auto* rect = gameObject().getComponent<RectTransform>())
        offsetMin = rect->offsetMin();
    inited = true;
    // The dialogs are laid out for the whole screen; while one is open the banner goes, so
    // none of its controls lies under the banner.
    if (DialogController* dialogs = DialogController::instance.get()) {
        watched = dialogs;
        dialogs->onDialogsOpened.add(this, &BannerUIHelper::onDialogsOpened);
        dialogs->onDialogsClosed.add(this, &BannerUIHelper::onDialogsClosed);
        AdsManager::Instance().setBannerUnderDialog(dialogs->IsDialogShowing());
    }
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
    if (!inited)
        return;
    AdsManager& ads = AdsManager::Instance();
    // Only a banner on screen: without a network there is none to keep clear of.
    const bool enabled = ads.isBannerOnScreen();
    if (GameObject* backdrop = bannerBG.get())
        backdrop->setActive(enabled);
    if (auto* rect = gameObject().getComponent<RectTransform>()) {
        const float lift = enabled ? static_cast<float>(ads.getBannerAdaptHeight()) : 0.0f;
        rect->setOffsetMin({offsetMin.x, offsetMin.y + lift});
    }
}

}  // namespace gs
