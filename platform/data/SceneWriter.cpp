/*
 * Turns object trees into scene-file JSON in two passes: the first numbers the objects, the second
 * writes an entry for each. Numbering first lets a reference point forward to an object whose
 * entry comes later. The output is one flat array, with the hierarchy kept only in the parent ids.
 */
#include "platform/data/SceneWriter.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/JsonFieldWriter.h"

#include <unordered_map>
#include <vector>

namespace gs {

using nlohmann::json;

namespace {

// Numbers a parent before its children. The id is taken before the push, so it is the object's
// index in `order` plus one: roots A (with child B) and C get A=1, B=2, C=3.
void number(GameObject& o, std::unordered_map<const Object*, int>& ids,
            std::vector<GameObject*>& order) {
    ids.emplace(&o, static_cast<int>(order.size()) + 1);
    order.push_back(&o);
    for (size_t i = 0; i < o.childCount(); ++i)
        number(o.child(i), ids, order);
}

}  // namespace

json SceneWriter::write(std::span<GameObject* const> roots) {
    std::unordered_map<const Object*, int> ids;
    std::vector<GameObject*> order;
    for (GameObject* r : roots)
        number(*r, ids, order);

    JsonFieldWriter::RefWriter refs = [&](const Object& target) -> json {
        if (auto it = ids.find(&target); it != ids.end())
            return {{"ref", it->second}};
        // A target that is not a numbered object can still be a component, which is named through
        // its owner's id. Ownership is tested first because gameObject() is only asked of a
        // component that has one.
        auto* c = dynamic_cast<const Component*>(&target);
        if (!c || !c->hasOwner())
            return nullptr;
        auto owner = ids.find(&c->gameObject());
        if (owner == ids.end())
            return nullptr;
        return {{"ref", owner->second}, {"component", c->typeName()}};
    };

    json objects = json::array();
    for (GameObject* o : order) {
        json entry = {{"id", ids.at(o)},
                      {"name", o->name()},
                      {"layer", o->layer()},
                      {"active", o->activeSelf()}};
        // at() throws if the parent was not numbered, so the roots passed in must have no parent
        // outside the given trees. The keep flag is written for parentless objects only.
        if (GameObject* p = o->parentObject())
            entry["parent"] = ids.at(p);
        else if (o->isKeptAcrossScenes())
            entry["keepAcrossScenes"] = true;
        const Transform& t = o->transform();
        entry["transform"] = {{"position", JsonFieldWriter::array(t.localPosition())},
                              {"rotation", JsonFieldWriter::array(t.localEulerAngles())},
                              {"scale", JsonFieldWriter::array(t.localScale())}};
        json components = json::array();
        for (size_t i = 0; i < o->componentCount(); ++i) {
            // Removed components still take up an index, so they are skipped here rather than left
            // out of the count.
            Component& c = o->component(i);
            if (c.isRemoved())
                continue;
            components.push_back(
                {{"type", c.typeName()}, {"fields", JsonFieldWriter::write(c, refs)}});
        }
        entry["components"] = std::move(components);
        objects.push_back(std::move(entry));
    }
    return {{"objects", std::move(objects)}};
}

json SceneWriter::write(const Scene& scene) {
    std::vector<GameObject*> roots;
    for (size_t i = 0; i < scene.rootCount(); ++i)
        roots.push_back(&scene.root(i));
    return write(roots);
}

}  // namespace gs
