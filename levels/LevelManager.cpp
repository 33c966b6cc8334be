#include "levels/LevelManager.h"

#include "levels/SceneAnimCoverManager.h"
#include "platform/core/Log.h"
#include "platform/data/SceneManager.h"
#include "services/PrefManager.h"
#include "services/RemoteConfig.h"

namespace gs {

std::string LevelManager::sceneName(int levelNumber) {
    const std::vector<std::string>& order = RemoteConfig::Instance().getLevelOrder();
    // A stored number below zero cannot come from play; reading it as level 0 keeps the
    // remainder inside the order.
    const size_t level = levelNumber < 0 ? 0 : static_cast<size_t>(levelNumber);
    return "Game" + order[level % order.size()];
}

void LevelManager::play(bool withAnim) {
    std::string name = sceneName(PrefManager::getCurrentLevel());
    if (!withAnim) {
        SceneManager::loadScene(name);
        return;
    }
    if (SceneAnimCoverManager* cover = SceneAnimCoverManager::Instance.get()) {
        cover->LoadScene(name);
    } else {
        // Without the persistent root (a scene started on its own) the level still goes on.
        log::warn("no scene cover: loading {} directly", name);
        SceneManager::loadScene(name);
    }
}

void LevelManager::onLevelComplete() {
    PrefManager::setCurrentLevel(PrefManager::getCurrentLevel() + 1);
}

}  // namespace gs
