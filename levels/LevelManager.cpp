#include "levels/LevelManager.h"

#include "levels/SceneAnimCoverManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneManager.h"
#include "platform/data/Templates.h"
#include "services/PrefManager.h"
#include "services/RemoteConfig.h"

#include <set>

namespace gs {

const std::vector<std::string>& LevelManager::levelOrder() {
    struct Checked {
        std::vector<std::string> order, build, playable;
        bool done = false;
    };
    static Checked checked;
    const std::vector<std::string>& order = RemoteConfig::Instance().getLevelOrder();
    const std::vector<std::string>& build = SceneManager::buildList();
    if (checked.done && checked.order == order && checked.build == build)
        return checked.playable;
    checked = {order, build, {}, true};
    // An entry with no scene would leave the game on the loading screen or under the cover
    // at that level, launch after launch, since the record is cached.
    for (const std::string& entry : order) {
        if (SceneManager::inBuildList("Game" + entry))
            checked.playable.push_back(entry);
        else
            log::error("levelOrder: no scene \"Game{}\" in the build, the entry is skipped",
                       Resources::printable(entry));
    }
    if (checked.playable.empty()) {
        log::error("levelOrder: no entry has a scene in the build, the default order is used");
        checked.playable = RemoteConfig::defaultLevelOrder();
    }
    return checked.playable;
}

std::string LevelManager::sceneName(int levelNumber) {
    const std::vector<std::string>& order = levelOrder();
    // A stored number below zero cannot come from play; reading it as level 0 keeps the
    // remainder inside the order.
    const size_t level = levelNumber < 0 ? 0 : static_cast<size_t>(levelNumber);
    return "Game" + order[level % order.size()];
}

void LevelManager::play(bool withAnim) {
    std::string name = sceneName(PrefManager::getCurrentLevel());
    if (!withAnim) {
        loadLevelScene(name);
        return;
    }
    if (SceneAnimCoverManager* cover = SceneAnimCoverManager::Instance.get()) {
        cover->LoadScene(name);
    } else {
        // Without the persistent root (a scene started on its own) the level still goes on.
        log::warn("no scene cover: loading {} directly", name);
        loadLevelScene(name);
    }
}

std::optional<std::string> LevelManager::loadLevelScene(const std::string& name) {
    if (SceneManager::loadScene(name))
        return name;
    // A level whose file is broken would otherwise hold the player on the loading screen or
    // under the cover for good. Each scene is tried once: the order may name one twice.
    const int level = PrefManager::getCurrentLevel();
    const size_t count = levelOrder().size();
    std::set<std::string> tried{name};
    for (size_t step = 1; step < count; ++step) {
        const int next = level + static_cast<int>(step);
        std::string candidate = sceneName(next);
        if (!tried.insert(candidate).second)
            continue;
        if (SceneManager::loadScene(candidate)) {
            log::warn("level {} did not load; going on with {}", name, candidate);
            PrefManager::setCurrentLevel(next);
            showLoadFailedNotice();
            return candidate;
        }
    }
    log::error("no level scene loads; the game cannot go on");
    showLoadFailedNotice();
    return std::nullopt;
}

void LevelManager::showLoadFailedNotice() {
    // Kept across the load it stands beside, and gone by itself a few seconds later.
    instantiate(Templates::load("Levels/LoadFailedNotice"), Vec3{}, Quat::identity());
}

void LevelManager::onLevelComplete() {
    PrefManager::setCurrentLevel(PrefManager::getCurrentLevel() + 1);
}

}  // namespace gs
