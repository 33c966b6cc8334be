#pragma once

#include <optional>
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
    // Loads the level scene `name` at the end of the frame. When its file does not load, the
    // game goes on with the next level of the order that does, stored as the current level so
    // that progress goes on from there, and says so on screen. The name asked for, the one
    // that stands in, or none when no level loads.
    static std::optional<std::string> loadLevelScene(const std::string& name);
    // One level further. The win dialog advances the level itself; this is for other screens.
    static void onLevelComplete();

    // "Game" followed by the order's entry for `levelNumber`.
    static std::string sceneName(int levelNumber);
    // The remote level order without the entries whose scene is not in the build, each
    // dropped with one error line; with none left, the default order.
    static const std::vector<std::string>& levelOrder();

private:
    static void showLoadFailedNotice();
};

}  // namespace gs
