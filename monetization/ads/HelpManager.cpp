/*
 * Copies the remote "ads" value into one static flag, at creation and at each settings refresh,
 * and tells a living ads manager only when the flag drops from true to false.
 */
#include "monetization/ads/HelpManager.h"

#include "monetization/ads/AdsManager.h"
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

void HelpManager::onDestroy() {
    // The listener captures `this`, so it has to come off before the object goes.
    if (settings)
        settings->removeRefreshListener(listener);
    settings = nullptr;
}

void HelpManager::updateAdsStatus() {
    // The flag starts true, so a first read of false counts as a switch-off too; false followed by
    // false does nothing.
    const bool was = adsEnabled;
    adsEnabled = service<Device>().remoteSettings().getBool("ads", true);
    // Off from now on: a banner already up would otherwise stay for the rest of the run.
    if (was && !adsEnabled)
        if (AdsManager* ads = AdsManager::existing())
            ads->adsSwitchedOff();
}

// The refresh's results are ignored: rereading an unchanged value has no effect.
void HelpManager::HandleRemoteSettings(bool, bool, int) {
    updateAdsStatus();
}

}  // namespace gs
