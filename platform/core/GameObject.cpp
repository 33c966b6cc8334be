/*
 * Keeps the object tree: each object owns its components and children, and a scene owns its roots.
 * Only the top of a parent chain holds a scene pointer, so whether an object is live is found by
 * walking up. Changes to activity, parents or components update the tree first, then turn to World
 * if the object is live; on templates they change data alone.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <algorithm>

namespace gs {

GameObject::GameObject(std::string name) : objectName(std::move(name)) {}

GameObject::~GameObject() {
    // Components go before the children they may point at.
    componentList.clear();
    childList.clear();
}

GameObject* GameObject::create(std::string name, GameObject* parent) {
    return service<World>().createObject(std::move(name), parent);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parentObj)
        if (!o->activeFlag)
            return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (activeFlag == on)
        return;
    activeFlag = on;
    if (isLive())
        service<World>().refresh(*this);
}

GameObject& GameObject::root() {
    GameObject* o = this;
    while (o->parentObj)
        o = o->parentObj;
    return *o;
}

Scene* GameObject::scene() const {
    const GameObject* o = this;
    while (o->parentObj)
        o = o->parentObj;
    return o->ownerScene;
}

bool GameObject::isLive() const {
    return scene() != nullptr;
}

GameObject* GameObject::findChild(std::string_view name) const {
    for (auto& c : childList)
        if (c->objectName == name)
            return c.get();
    return nullptr;
}

// Walks down one name per step: "Panel/Button" finds the child Panel, then goes on with "Button".
// An empty path gives this object, a missing name ends the walk with null, and among siblings of
// the same name the first wins.
GameObject* GameObject::findByPath(std::string_view path) {
    GameObject* o = this;
    while (o && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        o = o->findChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return o;
}

GameObject& GameObject::adoptChild(std::unique_ptr<GameObject> child) {
    GameObject& c = *child;
    c.parentObj = this;
    ++parentings;
    c.ownerScene = nullptr;
    childList.push_back(std::move(child));
    if (isLive())
        service<World>().refresh(c);
    return c;
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner = this;
    componentList.push_back(std::move(c));
    // On a template or under an inactive ancestor the component is just stored; the same holds
    // while a scene is being built.
    if (isLive() && activeInHierarchy()) {
        World& w = service<World>();
        if (!w.buildingScene)
            if (auto* b = componentCast<Behaviour>(raw))
                w.refreshBehaviour(*b, true);
    }
    return raw;
}

void GameObject::removeComponent(Component& c) {
    if (c.removed || c.owner != this)
        return;
    if (!isLive()) {
        // Nothing runs on a template; take it off at once.
        std::erase_if(componentList, [&](const auto& p) { return p.get() == &c; });
        return;
    }
    World& w = service<World>();
    // Marked before the disable step, so a nested call for the same component returns at the top
    // and lookups already skip it.
    c.removed = true;
    if (!hadRemoved(c.typeName()))
        removedTypes.emplace_back(c.typeName());
    if (auto* b = componentCast<Behaviour>(&c)) {
        if (b->enabledState)
            w.disable(*b);
        b->stopOwnedTasks(StopReason::Destroyed);
    }
    // The component stays in componentList until the end of the frame, so code still running
    // inside it keeps valid memory.
    w.removedComponents.emplace_back(&c);
}

bool GameObject::hadRemoved(std::string_view typeName) const {
    return std::find(removedTypes.begin(), removedTypes.end(), typeName) != removedTypes.end();
}

void GameObject::keepAcrossScenes() {
    GameObject& r = root();
    r.keepFlag = true;
    World* w = findService<World>();
    if (!w || r.ownerScene != w->active.get())
        return;
    auto& roots = w->active->roots;
    auto it =
        std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == &r; });
    if (it == roots.end())
        return;
    // Ownership is taken out before the erase; erasing the slot while it still held the object
    // would delete it.
    std::unique_ptr<GameObject> owned = std::move(*it);
    roots.erase(it);
    r.ownerScene = &w->kept;
    w->kept.roots.push_back(std::move(owned));
}

void GameObject::setParentObject(GameObject* newParent, bool keepWorldPose) {
    if (newParent == parentObj)
        return;
    // Starts at the new parent itself, so parenting an object to itself is refused too. A cycle
    // would make the upward walks in root() and scene() endless.
    for (GameObject* p = newParent; p; p = p->parentObj) {
        if (p == this) {
            log::error("cannot parent '{}' under its own descendant", objectName);
            return;
        }
    }
    World* w = findService<World>();
    Scene* oldScene = scene();
    std::vector<std::unique_ptr<GameObject>>* container = nullptr;
    if (parentObj)
        container = &parentObj->childList;
    else if (ownerScene)
        container = &ownerScene->roots;
    if (!container) {
        log::error("cannot reparent '{}': it is not part of a scene or an object", objectName);
        return;
    }
    auto it = std::find_if(container->begin(), container->end(),
                           [&](const auto& p) { return p.get() == this; });
    if (it == container->end())
        return;
    // Without a new parent the object becomes a root of its old scene; a template's child has none
    // and goes to the active scene, which makes it live.
    Scene* rootScene = oldScene ? oldScene : (w ? &w->activeScene() : nullptr);
    if (!newParent && !rootScene)
        return;

    // Read while the old parent links still hold, since the same local pose gives another world
    // pose under the new parent.
    Vec3 worldPos = xform.position();
    Quat worldRot = xform.rotation();
    Vec3 worldScale = xform.lossyScale();

    std::unique_ptr<GameObject> moved = std::move(*it);
    container->erase(it);
    ++parentings;
    if (newParent) {
        parentObj = newParent;
        ownerScene = nullptr;
        newParent->childList.push_back(std::move(moved));
    } else {
        parentObj = nullptr;
        ownerScene = rootScene;
        rootScene->roots.push_back(std::move(moved));
    }
    if (keepWorldPose) {
        xform.setPosition(worldPos);
        xform.setRotation(worldRot);
        Vec3 parentScale = newParent ? newParent->xform.lossyScale() : Vec3::one();
        // World scale 6 under a parent scale of 2 gives local 3; a parent axis of 0 keeps the
        // world value instead of dividing by zero.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        xform.setLocalScale({div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                             div(worldScale.z, parentScale.z)});
    }
    if (w && isLive())
        w->refresh(*this);
}

Scene::~Scene() = default;

GameObject* Scene::findRoot(std::string_view name) const {
    for (auto& r : roots)
        if (r->name() == name)
            return r.get();
    return nullptr;
}

}  // namespace gs
