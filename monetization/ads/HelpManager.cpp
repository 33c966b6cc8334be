/*
 * Copies the remote switch into the static `adsEnabled` at creation and after each refresh, so ad
 * checks read a plain bool and not the service.
 */
#include "monetization/ads/HelpManager.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/device/Device.h"

namespace gs {

void HelpManager::onCreate() {
    gameObject().keepAcrossScenes();
    updateAdsStatus();
    settings = &service<Device>().remoteSettings();
    listener = settings->addRefreshListener([this](bool updated, bool changed, int response) {
        HandleRemoteSettings(updated, changed, response);
    });
}

// The listener captures `this`, so it must go before the object does.
void HelpManager::onDestroy() {
    if (settings)
        settings->removeRefreshListener(listener);
    settings = nullptr;
}

void HelpManager::updateAdsStatus() {
    adsEnabled = service<Device>().remoteSettings().getBool("ads", true);
}

void HelpManager::HandleRemoteSettings(bool, bool, int) {
    updateAdsStatus();
}

}  // namespace gs
