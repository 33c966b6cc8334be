/*
 * Runs the start-up scene. Creation sets the frame rate; start compares the stored client version
 * with the running one and arms a timer, whose end counts one task as finished. Once the count
 * reaches eventCount, the texts are initialised, the ads checked and the level opened, in that
 * order.
 */
#include "levels/LoadingController.h"

#include "levels/LevelManager.h"
#include "monetization/ads/AdsManager.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/time/Time.h"
#include "platform/time/Timer.h"
#include "services/LocalizationManager.h"
#include "services/PrefKeys.h"

namespace gs {

void LoadingController::onCreate() {
    BaseController::onCreate();
    service<Clock>().setTargetFrameRate(targetFrameRate);
}

void LoadingController::onStart() {
    checkClientUpdate();
    startTimer(*this, startDelay, [this] { complete(); });
}

void LoadingController::complete() {
    // The count rises before the test: with eventCount at 1 the first call goes on, with 2 the
    // first returns and the second goes on.
    if (++eventFinishCount < eventCount)
        return;
    LocalizationManager::Instance().init();
    AdsManager::Instance().check();
    LevelManager::play(false);
}

void LoadingController::checkClientUpdate() {
    const std::string stored =
        service<Device>().store().getString(PrefKeys::version.key, PrefKeys::version.absent);
    // The store is written only in these two branches, so a launch with an unchanged version
    // leaves it alone.
    if (stored.empty()) {
        onNewInstall();
        saveClientVersion();
    } else if (stored != service<Device>().facts().appVersion()) {
        onClientUpdate();
        saveClientVersion();
    }
}

void LoadingController::saveClientVersion() {
    service<Device>().store().setString(PrefKeys::version.key,
                                        service<Device>().facts().appVersion());
}

void LoadingController::onNewInstall() {
    isNewUser = true;
    log::info("first launch of version {}", service<Device>().facts().appVersion());
}

void LoadingController::onClientUpdate() {
    log::info("upgraded to version {}", service<Device>().facts().appVersion());
}

}  // namespace gs
