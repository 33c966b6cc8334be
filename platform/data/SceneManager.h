#pragma once

// Scene loading by name. The build's scenes are listed in resources/scenes.json (a JSON list
// of names); scene NAME is the file resources/scenes/NAME.json. A load happens at the end of
// the frame: every object not kept across scenes goes, the file fills the new active scene,
// its behaviours are created, then `sceneLoaded` fires with the name.

#include "platform/core/Event.h"

#include <string>
#include <string_view>
#include <vector>

namespace gs {

class SceneManager {
public:
    // The names in resources/scenes.json, read on first use and again whenever the resources
    // folder changes. A missing or malformed list logs one line and holds no scene.
    static const std::vector<std::string>& buildList();
    static bool inBuildList(std::string_view name);

    // Asks for the scene to replace the active one at the end of this frame. A name outside
    // the build list is refused with an error line, and the current scene stays. The file is
    // read and built here, so one that is missing or fails to load is refused the same way
    // (its error logged, its name kept in the world's `failedSceneLoads`) and the game plays on
    // in the scene it has.
    static bool loadScene(std::string_view name);
    static bool reloadActiveScene();
    static const std::string& activeSceneName();

    // The running world's scene-loaded notification.
    static Event<const std::string&>& sceneLoaded();
};

}  // namespace gs
