#pragma once

#include <memory>
#include <string>
#include <vector>

namespace gs {

class GameObject;

// The root objects of one loaded scene. The world has the active scene and a second one
// holding the objects kept across scene loads.
class Scene {
public:
    explicit Scene(std::string n) : sceneName(std::move(n)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return sceneName; }
    size_t rootCount() const { return roots.size(); }
    GameObject& root(size_t i) const { return *roots[i]; }
    GameObject* findRoot(std::string_view name) const;

private:
    friend class World;
    friend class GameObject;
    std::string sceneName;
    std::vector<std::unique_ptr<GameObject>> roots;
};

}  // namespace gs
