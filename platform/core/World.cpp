/*
 * Runs the object world: it builds and copies object trees, decides when behaviours get their
 * callbacks, and frees objects at the end of the frame. New trees are attached first, then refresh
 * walks them to create and enable their behaviours, and the frame passes walk the resulting
 * enabledList. Destroying an object only queues it; endOfFrame frees it and afterwards performs a
 * requested scene load. Callbacks may change the world during these walks, so the code leaves
 * holes in enabledList while a pass runs and checks objects through Ref after calling out.
 */
#include "platform/core/World.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"

#include <algorithm>

namespace gs {

namespace {

using RefMap = std::vector<std::pair<Handle, Object*>>;

// Null means the handle names something outside the copied tree; the visitor then leaves that
// reference pointing at the original target.
Object* lookUp(const RefMap& map, Handle h) {
    for (const auto& [from, to] : map)
        if (from == h)
            return to;
    return nullptr;
}

// Points every reference field that names an object inside the original tree at its copy.
class RemapVisitor final : public FieldVisitor {
public:
    explicit RemapVisitor(const RefMap& m) : map(m) {}

    void visit(std::string_view, bool&) override {}
    void visit(std::string_view, int&) override {}
    void visit(std::string_view, float&) override {}
    void visit(std::string_view, std::string&) override {}
    void visit(std::string_view, Vec2&) override {}
    void visit(std::string_view, Vec3&) override {}
    void visit(std::string_view, Color&) override {}
    void visit(std::string_view, EnumField&) override {}
    void visit(std::string_view, AssetField&) override {}
    void visit(std::string_view, Template&) override {}
    void visit(std::string_view, const RefField& r) override {
        if (!r.ref.handle())
            return;
        if (Object* to = lookUp(map, r.ref.handle()))
            r.ref.setObject(to);
    }
    // Lists and structs pass this visitor on to their contents, so references nested inside them
    // are remapped too.
    void visit(std::string_view, ListField& l) override {
        for (size_t i = 0; i < l.size(); ++i)
            l.visitElement(i, *this);
    }
    void visit(std::string_view, StructField& s) override { s.visitFields(*this); }

private:
    // Held by reference, so the map must outlive the visitor.
    const RefMap& map;
};

template <class F>
void forEachObject(GameObject& o, F&& f) {
    f(o);
    for (size_t i = 0; i < o.childCount(); ++i)
        forEachObject(o.child(i), f);
}

nlohmann::json vecJson(Vec3 v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

}  // namespace

World::World() : active(std::make_unique<Scene>("")) {}

World::~World() {
    // Everything gets its onDisable and onDestroy, as at the end of a game.
    for (Scene* s : {active.get(), &kept})
        destroyAllRoots(*s);
    removedComponents.clear();
    templates.clear();
}

GameObject* World::createObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    if (parent)
        parent->adoptChild(std::move(obj));
    else
        addRoot(std::move(obj));
    return raw;
}

// Takes ownership and records the scene, which destroyNow later uses to find the list holding this
// root. While a scene or copy is being built, refresh is left to whoever set buildingScene.
GameObject& World::addRoot(std::unique_ptr<GameObject> root) {
    GameObject& r = *root;
    r.parentObj = nullptr;
    r.ownerScene = active.get();
    active->roots.push_back(std::move(root));
    if (!buildingScene)
        refresh(r);
    return r;
}

// Sets neither a parent nor a scene and calls no refresh. destroyNow looks in templates for an
// object that has neither.
GameObject& World::adoptTemplate(std::unique_ptr<GameObject> prototype) {
    GameObject& r = *prototype;
    templates.push_back(std::move(prototype));
    return r;
}

// Copies the subtree depth first and records an original-to-copy pair for each object and each
// copied component. Components already marked removed are skipped, so they get no pair. The copies
// still hold references to the originals until remapReferences runs.
std::unique_ptr<GameObject> World::cloneTree(const GameObject& src, RefMap& map) const {
    auto dst = std::make_unique<GameObject>(src.objectName);
    dst->layerIndex = src.layerIndex;
    dst->activeFlag = src.activeFlag;
    dst->xform.setLocalPosition(src.xform.localPosition());
    dst->xform.setLocalRotation(src.xform.localRotation());
    dst->xform.setLocalScale(src.xform.localScale());
    map.emplace_back(src.handle(), dst.get());
    for (const auto& c : src.componentList) {
        if (c->removed)
            continue;
        auto copy = c->clone();
        copy->owner = dst.get();
        map.emplace_back(c->handle(), copy.get());
        dst->componentList.push_back(std::move(copy));
    }
    for (const auto& child : src.childList) {
        auto copy = cloneTree(*child, map);
        copy->parentObj = dst.get();
        dst->childList.push_back(std::move(copy));
    }
    return dst;
}

// Needs the finished map of the whole tree, because a component may refer to a sibling or child
// that is cloned after it.
void World::remapReferences(GameObject& copy, const RefMap& map) {
    RemapVisitor v(map);
    forEachObject(copy, [&](GameObject& o) {
        for (auto& c : o.componentList)
            c->fields(v);
    });
}

namespace {
struct Placement {
    // When false, the copy keeps the local position and rotation it was cloned with.
    bool hasPose = false;
    Vec3 position;
    Quat rotation;
};
}  // namespace

static GameObject* place(World& w, std::unique_ptr<GameObject> copy, Transform* parent,
                         const Placement& p, std::string_view templatePath) {
    GameObject* raw = copy.get();
    if (parent)
        parent->gameObject().adoptChild(std::move(copy));
    else
        w.addRoot(std::move(copy));
    (void)raw;
    // The pose is in world space, so it is set after attaching. With an unrotated, unscaled parent
    // at (10,0,0), a position of (12,0,0) is stored as local (2,0,0).
    if (p.hasPose) {
        raw->transform().setPosition(p.position);
        raw->transform().setRotation(p.rotation);
    }
    if (trace::enabled())
        trace::record("spawn", {{"template", templatePath},
                                {"name", raw->name()},
                                {"pos", vecJson(raw->transform().position())}});
    return raw;
}

GameObject* World::instantiate(const GameObject& original, Transform* parent) {
    RefMap map;
    auto copy = cloneTree(original, map);
    remapReferences(*copy, map);
    // Activation waits until the copy sits at its place, so onCreate sees its final pose.
    bool wasBuilding = buildingScene;
    buildingScene = true;
    GameObject* raw = place(*this, std::move(copy), parent, {}, original.name());
    // Restores the earlier value rather than false, so a copy made inside a scene build stays
    // unrefreshed until that build ends.
    buildingScene = wasBuilding;
    if (!buildingScene && raw->isLive())
        refresh(*raw);
    return raw;
}

GameObject* World::instantiate(const GameObject& original, Vec3 position, Quat rotation,
                               Transform* parent) {
    RefMap map;
    auto copy = cloneTree(original, map);
    remapReferences(*copy, map);
    bool wasBuilding = buildingScene;
    buildingScene = true;
    GameObject* raw =
        place(*this, std::move(copy), parent, {true, position, rotation}, original.name());
    buildingScene = wasBuilding;
    if (!buildingScene && raw->isLive())
        refresh(*raw);
    return raw;
}

// Returns null when the template is not loaded, so callers must check the result.
GameObject* World::instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
    GameObject* proto = t.get();
    if (!proto) {
        log::error("cannot copy template '{}': it is not loaded", t.path);
        return nullptr;
    }
    RefMap map;
    auto copy = cloneTree(*proto, map);
    remapReferences(*copy, map);
    bool wasBuilding = buildingScene;
    buildingScene = true;
    GameObject* raw = place(*this, std::move(copy), parent, {true, position, rotation}, t.path);
    buildingScene = wasBuilding;
    if (!buildingScene && raw->isLive())
        refresh(*raw);
    return raw;
}

// Without a delay the object is marked at once and queued with a due time of -1, which has passed
// at any game time from 0 up. With now at 10 and a delay of 2.5 it is due at 12.5 and stays
// unmarked until then.
void World::destroy(GameObject& obj, float delay) {
    if (delay <= 0)
        obj.destroyMarked = true;
    destroyQueue.push_back({RefBase(&obj), delay > 0 ? now + delay : -1.0});
}

void World::destroy(Component& c, float delay) {
    if (delay <= 0) {
        if (c.hasOwner())
            c.gameObject().removeComponent(c);
        return;
    }
    destroyQueue.push_back({RefBase(&c), now + delay});
}

void World::refresh(GameObject& subtreeRoot) {
    bool live = subtreeRoot.isLive();
    refreshObject(subtreeRoot, live);
}

// Handles an object's own components before its children. Liveness is decided once at the subtree
// root, but activity is read again for each component because an earlier callback may have
// switched the object off.
void World::refreshObject(GameObject& obj, bool live) {
    // Indexing, not iterators: lifecycle calls may add components or children.
    for (size_t i = 0; i < obj.componentList.size(); ++i) {
        Component* c = obj.componentList[i].get();
        if (c->removed)
            continue;
        if (auto* b = componentCast<Behaviour>(c))
            refreshBehaviour(*b, live && obj.activeInHierarchy());
    }
    for (size_t i = 0; i < obj.childList.size(); ++i)
        refreshObject(*obj.childList[i], live);
}

// Brings a behaviour's actual state, enabledState, in line with what is wanted, so repeated calls
// without a change do nothing. onCreate depends only on the object being live and active: a
// behaviour with enabledFlag off is still created, but not enabled.
void World::refreshBehaviour(Behaviour& b, bool desired) {
    if (desired && !b.created) {
        // Set before the call so that a refresh triggered from inside onCreate does not create it
        // twice.
        b.created = true;
        b.onCreate();
        // onCreate may have switched its own object off or removed itself.
        desired = !b.removed && b.gameObject().activeInHierarchy() && b.gameObject().isLive();
    }
    bool wantEnabled = desired && b.enabledFlag && !b.removed;
    if (wantEnabled && !b.enabledState)
        enable(b);
    else if (!wantEnabled && b.enabledState)
        disable(b);
}

// All bookkeeping is done before onEnable, so that callback can already find the behaviour through
// findAll or disable it again.
void World::enable(Behaviour& b) {
    b.enabledState = true;
    b.updateIndex = static_cast<int>(enabledList.size());
    enabledList.push_back(&b);
    ++enabledCount;
    for (TypeIndex& index : typeIndexes)
        if (index.matches(b))
            index.members.push_back(&b);
    // Switching off and on before the first start queues it twice; runPendingStarts skips the
    // second entry through the started flag.
    if (!b.started)
        pendingStart.emplace_back(&b);
    b.onEnable();
}

void World::disable(Behaviour& b) {
    b.enabledState = false;
    if (b.updateIndex >= 0) {
        // Leaves a hole instead of erasing, because erasing would shift later entries under a
        // running pass and make it skip one.
        enabledList[static_cast<size_t>(b.updateIndex)] = nullptr;
        listHasHoles = true;
        --enabledCount;
        for (TypeIndex& index : typeIndexes)
            if (index.matches(b))
                std::erase(index.members, &b);
    }
    b.updateIndex = -1;
    b.onDisable();
    // onDisable may have enabled the behaviour again, in which case its tasks carry on.
    if (!b.enabledState)
        b.stopOwnedTasks(StopReason::Deactivated);
}

// Closes the holes while keeping the order: [A, null, C] becomes [A, C] and C's updateIndex drops
// from 2 to 1. Must not run during a pass, which walks by index.
void World::compact() {
    size_t out = 0;
    for (Behaviour* b : enabledList) {
        if (!b)
            continue;
        b->updateIndex = static_cast<int>(out);
        enabledList[out++] = b;
    }
    enabledList.resize(out);
    listHasHoles = false;
}

template <class F>
void World::forEachEnabled(F&& f) {
    ++iterating;
    // The length is fixed up front, so behaviours enabled during the pass are appended beyond it
    // and wait for the next one.
    const size_t n = enabledList.size();
    for (size_t i = 0; i < n; ++i) {
        // Read from the list at each step: a callback may have disabled this entry, leaving null,
        // or made the vector reallocate.
        Behaviour* b = enabledList[i];
        if (b)
            f(*b);
    }
    // Passes can nest, so only the outermost one may compact.
    if (--iterating == 0 && listHasHoles)
        compact();
}

void World::runPendingStarts() {
    // Starts added by onStart calls wait for the next pass, which comes before their
    // first update either way.
    std::vector<Ref<Behaviour>> due;
    due.swap(pendingStart);
    for (auto& r : due) {
        Behaviour* b = r.get();
        // An entry may have been freed, started through a duplicate entry, or disabled since it
        // was queued. A disabled one is queued again when it is next enabled.
        if (!b || b->started || !b->enabledState)
            continue;
        b->started = true;
        b->onStart();
    }
    due.clear();
    // Hands the emptied vector's storage back for reuse, unless onStart calls have queued new
    // entries meanwhile.
    if (pendingStart.empty())
        pendingStart.swap(due);
}

void World::runPhysicsStep() {
    forEachEnabled([](Behaviour& b) {
        if (b.started)
            b.onPhysicsStep();
    });
}

void World::runUpdate() {
    forEachEnabled([](Behaviour& b) {
        // A behaviour enabled after this frame's starts ran has not had onStart yet and must not
        // update before it.
        if (b.started)
            b.onUpdate();
    });
}

void World::runLateUpdate() {
    forEachEnabled([](Behaviour& b) {
        if (b.started)
            b.onLateUpdate();
    });
}

void World::broadcastApplicationPause(bool paused) {
    // Unlike the frame passes, this also reaches enabled behaviours that have not started.
    forEachEnabled([paused](Behaviour& b) { b.onApplicationPause(paused); });
}

void World::broadcastApplicationFocus(bool focused) {
    forEachEnabled([focused](Behaviour& b) { b.onApplicationFocus(focused); });
}

// Goes from parent to children. Only behaviours that had onCreate get onDestroy, and destroyCalled
// limits that to one call even if the walk comes round again.
void World::callOnDestroy(GameObject& obj) {
    for (size_t i = 0; i < obj.componentList.size(); ++i) {
        auto* b = componentCast<Behaviour>(obj.componentList[i].get());
        if (!b)
            continue;
        b->stopOwnedTasks(StopReason::Destroyed);
        if (b->created && !b->destroyCalled) {
            b->destroyCalled = true;
            b->onDestroy();
        }
    }
    for (size_t i = 0; i < obj.childList.size(); ++i)
        callOnDestroy(*obj.childList[i]);
}

// Works in strict order: mark the whole subtree, disable it, call onDestroy, then free it. The
// reference is invalid for the caller afterwards.
void World::destroyNow(GameObject& obj) {
    Ref<GameObject> self(&obj);
    if (trace::enabled())
        trace::record("destroy", {{"name", obj.name()}});
    // Marked in a separate walk first, so the first onDisable already sees every object of the
    // subtree as being destroyed.
    forEachObject(obj, [](GameObject& o) { o.destroyMarked = true; });
    forEachObject(obj, [this](GameObject& o) {
        for (auto& c : o.componentList)
            if (auto* b = componentCast<Behaviour>(c.get()); b && b->enabledState)
                disable(*b);
    });
    // The callbacks above may have destroyed this object themselves, so the handle is checked
    // before obj is touched again.
    if (!self)
        return;
    callOnDestroy(obj);
    if (!self)
        return;

    std::vector<std::unique_ptr<GameObject>>* container =
        obj.parentObj ? &obj.parentObj->childList
                      : (obj.ownerScene ? &obj.ownerScene->roots : &templates);
    auto it = std::find_if(container->begin(), container->end(),
                           [&](const auto& p) { return p.get() == &obj; });
    if (it == container->end())
        return;
    // Taken out of the list before it is freed, so the destructors run when the list no longer
    // holds the object.
    std::unique_ptr<GameObject> owned = std::move(*it);
    container->erase(it);
    owned.reset();
}

void World::destroyAllRoots(Scene& s) {
    // Looks up the last root afresh each time, since onDestroy calls may add or remove roots.
    while (!s.roots.empty()) {
        Ref<GameObject> last(s.roots.back().get());
        destroyNow(*last);
        // Whatever kept a root alive through its own destruction must not stall the teardown.
        if (last && !s.roots.empty() && s.roots.back().get() == last.get())
            s.roots.pop_back();
    }
}

void World::removeComponentNow(Component& c) {
    if (auto* b = componentCast<Behaviour>(&c); b && b->created && !b->destroyCalled) {
        b->destroyCalled = true;
        b->onDestroy();
    }
    GameObject& o = *c.owner;
    // Erasing the owning pointer frees the component, so c must not be used after this.
    std::erase_if(o.componentList, [&](const auto& p) { return p.get() == &c; });
}

void World::endOfFrame() {
    // A destroy may trigger more destroys from onDestroy; those still go this frame, but a
    // chain that keeps feeding itself is cut off rather than hanging the game.
    for (int round = 0; round < 64; ++round) {
        bool didWork = false;
        std::vector<PendingDestroy> due;
        // Splits off what is due and keeps the queue order on both sides. With now at 10 and due
        // times 12, -1 and 9, the 12 stays queued while -1 and 9 are handled in that order.
        auto split = std::stable_partition(destroyQueue.begin(), destroyQueue.end(),
                                           [&](const PendingDestroy& d) { return d.due > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(destroyQueue.end()));
        destroyQueue.erase(split, destroyQueue.end());
        // Walks a separate list because callbacks may push to destroyQueue; those entries are
        // picked up in the next round.
        for (auto& d : due) {
            Object* o = d.target.object();
            // The target may already be gone, for example when it was queued twice or freed along
            // with its parent.
            if (!o)
                continue;
            didWork = true;
            if (auto* go = dynamic_cast<GameObject*>(o))
                destroyNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o); c && c->hasOwner())
                c->gameObject().removeComponent(*c);
        }
        std::vector<Ref<Component>> removed;
        removed.swap(removedComponents);
        for (auto& r : removed) {
            if (Component* c = r.get()) {
                didWork = true;
                removeComponentNow(*c);
            }
        }
        // A round that found nothing left to free ends the loop; otherwise another round collects
        // what the callbacks queued.
        if (!didWork)
            break;
    }
    if (pendingLoad)
        performSceneLoad();
}

void World::requestSceneLoad(std::string name, std::function<void(World&)> build) {
    // A second request before the end of the frame replaces the first.
    pendingLoad = PendingLoad{std::move(name), std::move(build)};
}

void World::performSceneLoad() {
    PendingLoad load = std::move(*pendingLoad);
    // Cleared before any callback runs, so a load requested during this one is kept for the next
    // end of frame.
    pendingLoad.reset();
    destroyAllRoots(*active);
    // Destroys queued by onDestroy of the old scene's objects.
    for (auto& r : removedComponents)
        if (Component* c = r.get())
            removeComponentNow(*c);
    removedComponents.clear();

    active = std::make_unique<Scene>(load.name);
    if (trace::enabled())
        trace::record("scene", {{"name", load.name}});
    // Holds back addRoot's refresh until build returns, so the whole scene exists before its roots
    // are refreshed and onCreate calls can find objects added later.
    buildingScene = true;
    if (load.build)
        load.build(*this);
    buildingScene = false;
    // An onCreate may move its root to the kept scene, so walk a snapshot of the roots.
    std::vector<Ref<GameObject>> roots;
    roots.reserve(active->roots.size());
    for (auto& r : active->roots)
        roots.emplace_back(r.get());
    for (auto& r : roots)
        if (GameObject* o = r.get())
            refresh(*o);
    // Listeners run after the creation pass, but the new behaviours' onStart still waits for
    // runPendingStarts.
    sceneLoaded.invoke(load.name);
}

// Splits off the first name: "Canvas/Panel/Button" looks for a root "Canvas" and asks it for
// "Panel/Button". Roots may share a name, so the search goes on when one lacks the rest. The
// active scene is searched before the kept one.
GameObject* World::findByPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const Scene* s : {static_cast<const Scene*>(active.get()), &kept}) {
        for (auto& r : s->roots) {
            if (r->name() != first)
                continue;
            if (GameObject* found = r->findByPath(rest))
                return found;
        }
    }
    return nullptr;
}

}  // namespace gs
