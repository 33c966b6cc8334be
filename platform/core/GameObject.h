#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace gs {

class Scene;
class World;

class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // A new, active, empty object at the root of the active scene (or under `parent`).
    static GameObject* create(std::string name = "GameObject", GameObject* parent = nullptr);

    const std::string& name() const { return objectName; }
    void setName(std::string n) { objectName = std::move(n); }
    int layer() const { return layerIndex; }
    void setLayer(int l) { layerIndex = l; }

    bool activeSelf() const { return activeFlag; }
    // Active itself and under active ancestors.
    bool activeInHierarchy() const;
    void setActive(bool on);

    // In a scene (as opposed to a template, which never runs).
    bool isLive() const;
    Scene* scene() const;
    // Marked by `World::destroy`; the object goes at the end of the frame.
    bool isDestroyed() const { return destroyMarked; }

    Transform& transform() { return xform; }
    const Transform& transform() const { return xform; }

    GameObject* parentObject() const { return parentObj; }
    // Changes whenever any object anywhere gets another parent: whoever keeps what it found
    // by walking up the hierarchy looks again only then.
    static std::uint64_t parentingVersion() { return parentings; }
    GameObject& root();
    size_t childCount() const { return childList.size(); }
    GameObject& child(size_t i) const { return *childList[i]; }
    GameObject* findChild(std::string_view name) const;
    // Takes ownership of a parentless object built outside the world (loaders use this).
    GameObject& adoptChild(std::unique_ptr<GameObject> child);
    // A descendant by its path of names, "Canvas/Panel/Button".
    GameObject* findByPath(std::string_view path);

    template <class T, class... A>
    T* addComponent(A&&... args) {
        return static_cast<T*>(addComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Component* addComponent(std::unique_ptr<Component> c);
    // Takes the component off at once (no more lifecycle calls, its owned work stops);
    // the object itself goes at the end of the frame.
    void removeComponent(Component& c);
    // Whether a component of this type was taken off this live object: calls still addressed
    // to it (pointer routing set up in data, say) meet a behaviour gone by design.
    bool hadRemoved(std::string_view typeName) const;

    size_t componentCount() const { return componentList.size(); }
    Component& component(size_t i) const { return *componentList[i]; }

    template <class T>
    T* getComponent() const {
        for (auto& c : componentList)
            if (!c->isRemoved())
                if (auto* t = componentCast<T>(c.get()))
                    return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        appendComponents(out);
        return out;
    }
    // This object and its descendants; inactive objects are skipped unless asked for.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        if (includeInactive || activeInHierarchy())
            collectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        auto all = getComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    // This object and its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parentObj)
            if (auto* t = o->getComponent<T>())
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInParent() const {
        std::vector<T*> out;
        for (const GameObject* o = this; o; o = o->parentObj)
            o->appendComponents(out);
        return out;
    }

    // Objects kept across scene loads: applies to the object's root.
    void keepAcrossScenes();
    bool isKeptAcrossScenes() const { return keepFlag; }

private:
    friend class Transform;
    friend class World;

    template <class T>
    void appendComponents(std::vector<T*>& out) const {
        for (auto& c : componentList)
            if (!c->isRemoved())
                if (auto* t = componentCast<T>(c.get()))
                    out.push_back(t);
    }
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeFlag)
            return;
        appendComponents(out);
        for (auto& ch : childList)
            ch->collectInChildren(out, includeInactive);
    }
    void setParentObject(GameObject* parent, bool keepWorldPose);

    static inline std::uint64_t parentings = 0;

    std::string objectName;
    int layerIndex = 0;
    bool activeFlag = true;
    bool destroyMarked = false;
    bool keepFlag = false;
    Transform xform{*this};
    GameObject* parentObj = nullptr;
    Scene* ownerScene = nullptr;  // set on scene roots only
    std::vector<std::unique_ptr<GameObject>> childList;
    std::vector<std::unique_ptr<Component>> componentList;
    std::vector<std::string> removedTypes;
};

}  // namespace gs
