#pragma once

#include <string>
#include <vector>

namespace gs {

// Turns the stored level number into a level scene and loads it. Levels loop forever: the
// number only grows, and the kind comes from the level order by its remainder.
class LevelManager {
public:
    LevelManager() = delete;

    // Loads the current level's scene: behind the cover when `withAnim`, at once otherwise.
    static void play(bool withAnim);
    // One level further. The win dialog advances the level itself; this is for other screens.
    static void onLevelComplete();

    // "Game" followed by the order's entry for `levelNumber`.
    static std::string sceneName(int levelNumber);
    // The remote level order without the entries whose scene is not in the build, each
    // dropped with one error line; with none left, the default order.
    static const std::vector<std::string>& levelOrder();
};

}  // namespace gs
