#include "levels/Splash.h"

#include "levels/LevelManager.h"
#include "platform/core/Context.h"
#include "platform/data/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/time/Timer.h"

namespace gs {

void Splash::onCreate() {
    service<Device>().analytics().initialize();
}

void Splash::onStart() {
    delayedCall(*this, loadingDelay, [this] { goLoading(); });
}

void Splash::goLoading() {
    // Without the loading screen the game still goes on to the level.
    if (!SceneManager::loadScene("Loading"))
        LevelManager::play(false);
}

}  // namespace gs
