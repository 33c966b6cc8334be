#pragma once

// Scene and template files: {"objects": [...]}, each object with an id, name, layer (by name),
// active flag, parent id, local transform (position, Euler degrees, scale) and components
// (type and field values by name). A file is built completely outside the world before any of
// it goes in, so a file with any fault loads nothing.

#include "platform/core/GameObject.h"
#include "platform/data/LoadResult.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace gs {

class World;

// The object trees of one file, not yet in any scene.
struct ObjectFile {
    std::vector<std::unique_ptr<GameObject>> roots;
    // Roots the file keeps across scene loads ("keepAcrossScenes": true).
    std::vector<GameObject*> keptRoots;
};

class SceneLoader {
public:
    // Layer index of a layer name, or -1 for a name that is no layer. The physics library
    // installs the named layers; until then "Default" is 0 and "0".."31" are indices. An
    // empty function restores that.
    using LayerResolver = std::function<int(std::string_view)>;
    static void setLayerResolver(LayerResolver resolver);
    static int resolveLayer(std::string_view name);

    // The objects of resources/<path>.json. Error texts start with the file's name and go on
    // with the object, component and field: "resources/scenes/Test.json: object 'Gun'
    // component 'Bullet' field 'speed': expected a number".
    static LoadResult<ObjectFile> read(std::string_view path);
    // The same from text; `fileName` heads the error texts.
    static LoadResult<ObjectFile> parse(std::string_view text, std::string_view fileName);

    // Adds the objects of a scene file to the active scene of `world`. A file that fails
    // logs one line ("scene load failed: …") and adds nothing.
    static bool loadInto(World& world, std::string_view path);
    // Adds objects already read to the active scene of `world`.
    static void addTo(World& world, ObjectFile&& file);
};

}  // namespace gs
