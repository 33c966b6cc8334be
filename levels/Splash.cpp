/*
 * Initialises analytics on creation, then on start arms a delayed call that loads the Loading
 * scene by name.
 */
#include "levels/Splash.h"

#include "platform/data/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/time/Timer.h"

namespace gs {

void Splash::onCreate() {
    Device::current().analytics().initialize();
}

void Splash::onStart() {
    delayedCall(*this, loadingDelay, [this] { goLoading(); });
}

void Splash::goLoading() {
    SceneManager::loadScene("Loading");
}

}  // namespace gs
