#pragma once

// The scene-file form of object trees, for inspection and for tools that write scenes: what
// SceneLoader reads back to the same objects.

#include <nlohmann/json.hpp>

#include <span>

namespace gs {

class GameObject;
class Scene;

class SceneWriter {
public:
    // Ids number the objects depth first from 1. References to objects and components inside
    // the trees become {"ref": id} (with "component" for a component); references that leave
    // them are written as null, since a file can only name its own objects.
    static nlohmann::json write(std::span<GameObject* const> roots);
    static nlohmann::json write(const Scene& scene);
};

}  // namespace gs
