#pragma once

// The object world: scenes, the lifecycle of behaviours, deferred destruction, template
// copies and scene loads. The host loop calls the phase functions in the frame order:
// physics steps, pending starts, updates, late updates, end of frame.

#include "platform/core/Behaviour.h"
#include "platform/core/Context.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gs {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Scene& activeScene() { return *active; }
    Scene& keptScene() { return kept; }

    // Game time as the host last set it; deferred destroys are due against it.
    void setTime(double gameTime) { now = gameTime; }
    double time() const { return now; }

    // Builds a live object at the root of the active scene or under `parent`.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);

    // Copies a template (or any object tree) with references inside the copy pointing at
    // the copy. The copy's behaviours get `onCreate` before this returns.
    GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);
    GameObject* instantiate(const Template& t, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);

    // Puts an object tree built outside the world at the root of the active scene.
    GameObject& addRoot(std::unique_ptr<GameObject> root);

    // Keeps a prototype tree (a loaded template) out of every scene: it never runs.
    GameObject& adoptTemplate(std::unique_ptr<GameObject> prototype);

    // Removal at the end of the frame, or once `delay` seconds of game time have passed.
    void destroy(GameObject& obj, float delay = 0);
    void destroy(Component& c, float delay = 0);

    // Frame phases.
    void runPendingStarts();
    void runPhysicsStep();
    void runUpdate();
    void runLateUpdate();
    void endOfFrame();
    void broadcastApplicationPause(bool paused);
    void broadcastApplicationFocus(bool focused);

    // Scene loads happen at the end of the frame: every object not kept across scenes is
    // destroyed, `build` fills the new active scene, its behaviours are created, then
    // `sceneLoaded` fires with the name.
    void requestSceneLoad(std::string name, std::function<void(World&)> build);
    bool sceneLoadPending() const { return pendingLoad.has_value(); }
    Event<const std::string&> sceneLoaded;
    // Scenes asked for in this world whose files did not load, in order: a headless run that
    // met one fails, even when the game went on with another.
    std::vector<std::string> failedSceneLoads;

    // Enabled behaviours of a type in both scenes, in the order they were enabled.
    template <class T>
    std::vector<T*> findAll() const {
        std::vector<T*> out;
        findAll(out);
        return out;
    }
    // The same into `out`, cleared first: a caller that keeps it allocates nothing once warm.
    template <class T>
    void findAll(std::vector<T*>& out) const {
        out.clear();
        const std::vector<Behaviour*>& members = enabledOf<T>();
        out.reserve(members.size());
        for (Behaviour* b : members)
            out.push_back(componentCast<T>(b));
    }
    template <class T>
    T* findFirst() const {
        const std::vector<Behaviour*>& members = enabledOf<T>();
        return members.empty() ? nullptr : componentCast<T>(members.front());
    }
    // A live object by its path of names from a scene root ("Canvas/Panel/Button").
    GameObject* findByPath(std::string_view path) const;

    size_t enabledBehaviourCount() const { return enabledCount; }

    // Re-runs the lifecycle decisions for a subtree after its activity or liveness changed.
    void refresh(GameObject& subtreeRoot);

private:
    friend class GameObject;

    void refreshObject(GameObject& obj, bool live);
    void refreshBehaviour(Behaviour& b, bool desired);
    void enable(Behaviour& b);
    void disable(Behaviour& b);
    void compact();
    template <class F>
    void forEachEnabled(F&& f);
    void destroyNow(GameObject& obj);
    void destroyAllRoots(Scene& s);
    void callOnDestroy(GameObject& obj);
    void removeComponentNow(Component& c);
    void performSceneLoad();

    std::unique_ptr<GameObject> cloneTree(const GameObject& src,
                                          std::vector<std::pair<Handle, Object*>>& map) const;
    void remapReferences(GameObject& copy, const std::vector<std::pair<Handle, Object*>>& map);

    std::unique_ptr<Scene> active;
    Scene kept{"DontDestroyOnLoad"};
    std::vector<std::unique_ptr<GameObject>> templates;

    std::vector<Behaviour*> enabledList;
    size_t enabledCount = 0;
    // The enabled behaviours of each type asked for by findAll or findFirst, in enabledList's
    // order, kept up as behaviours are enabled and disabled: those lookups run every frame,
    // and a walk over every enabled behaviour for the few of one type cost more than the
    // rest of them.
    struct TypeIndex {
        const void* type;
        bool (*matches)(Behaviour&);
        std::vector<Behaviour*> members;
    };
    mutable std::vector<TypeIndex> typeIndexes;
    template <class T>
    const std::vector<Behaviour*>& enabledOf() const {
        static const char key = 0;
        for (const TypeIndex& index : typeIndexes)
            if (index.type == &key)
                return index.members;
        TypeIndex& index = typeIndexes.emplace_back(
            TypeIndex{&key, [](Behaviour& b) { return componentCast<T>(&b) != nullptr; }, {}});
        for (Behaviour* b : enabledList)
            if (b && index.matches(*b))
                index.members.push_back(b);
        return index.members;
    }
    bool listHasHoles = false;
    int iterating = 0;
    std::vector<Ref<Behaviour>> pendingStart;

    struct PendingDestroy {
        RefBase target;
        double due;
    };
    std::vector<PendingDestroy> destroyQueue;
    std::vector<Ref<Component>> removedComponents;

    struct PendingLoad {
        std::string name;
        std::function<void(World&)> build;
    };
    std::optional<PendingLoad> pendingLoad;

    double now = 0;
    bool buildingScene = false;
};

// Shorthands for the running engine's world.
inline GameObject* instantiate(const Template& t, Vec3 position, Quat rotation,
                               Transform* parent = nullptr) {
    return service<World>().instantiate(t, position, rotation, parent);
}
inline void destroy(GameObject& obj, float delay = 0) {
    service<World>().destroy(obj, delay);
}
inline void destroy(Component& c, float delay = 0) {
    service<World>().destroy(c, delay);
}

}  // namespace gs
