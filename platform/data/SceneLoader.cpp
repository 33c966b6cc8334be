/*
 * Builds game objects from a JSON file and hands them to a World. Text passes through read and
 * parse to a FileBuilder, which creates all objects and components, links parents, fills fields
 * and only then assembles the tree. Errors travel up as text that names the file and object, and
 * loadInto logs them. The world is touched only by addTo, after the whole file has succeeded, so a
 * bad file adds nothing to it. The layer resolver is the one setting shared between loads.
 */
#include "platform/data/SceneLoader.h"

#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/JsonFieldReader.h"
#include "platform/data/Resources.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace gs {

using nlohmann::json;

namespace {

constexpr int kLayerCount = 32;

SceneLoader::LayerResolver& layerResolver() {
    static SceneLoader::LayerResolver r;
    return r;
}

// Without a resolver a layer is "Default" or its number as text: "7" gives 7, while "32" is out of
// range and "7x" has characters left over, so both give -1.
int defaultLayer(std::string_view name) {
    if (name == "Default")
        return 0;
    int index = -1;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
    if (ec != std::errc{} || end != name.data() + name.size())
        return -1;
    return index >= 0 && index < kLayerCount ? index : -1;
}

std::optional<Vec3> readVec3(const json& j) {
    if (!j.is_array() || j.size() != 3)
        return std::nullopt;
    float f[3];
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number())
            return std::nullopt;
        double d = j[i].get<double>();
        // Converting a double beyond float's range is undefined behaviour, so a value such as 1e39
        // is refused before the cast.
        if (std::fabs(d) > std::numeric_limits<float>::max())
            return std::nullopt;
        f[i] = static_cast<float>(d);
    }
    return Vec3{f[0], f[1], f[2]};
}

// One file's objects while they are built. Ids resolve among the file's own objects only.
class FileBuilder final : public JsonReadContext {
public:
    // The document is held by reference and entries point into it, so it must outlive the builder.
    explicit FileBuilder(const json& f) : file(f) {}

    GameObject* objectById(const json& id) const override {
        if (!id.is_number_integer() && !id.is_string())
            return nullptr;
        // Ids are keyed by their JSON text, which keeps the number 1 and the string "1" apart.
        auto it = ids.find(id.dump());
        return it == ids.end() ? nullptr : entries[it->second].raw;
    }

    std::optional<std::string> build(ObjectFile& out);

private:
    // An object under construction. Its raw pointer stays usable after ownership moves to a parent
    // or to the output, which is why lookups and linking go through raw.
    struct Entry {
        std::unique_ptr<GameObject> owned;
        GameObject* raw = nullptr;
        std::string label;
        const json* parent = nullptr;
        // Set by linkParents, and meaningful only when parent is not null.
        size_t parentIndex = 0;
        bool keep = false;
        std::vector<std::pair<Component*, const json*>> components;
    };

    std::optional<std::string> makeObject(const json& data, size_t index);
    std::optional<std::string> makeComponents(Entry& e, const json& list);
    std::optional<std::string> linkParents();

    const json& file;
    std::vector<Entry> entries;
    std::map<std::string, size_t> ids;
};

// Writes to out only after every check has passed; on an error the objects made so far are
// destroyed with the builder.
std::optional<std::string> FileBuilder::build(ObjectFile& out) {
    // The size test makes "objects" the only key allowed at the top level.
    auto objects = file.is_object() ? file.find("objects") : file.end();
    if (objects == file.end() || !objects->is_array() || file.size() != 1)
        return "expected {\"objects\": [...]}";
    entries.reserve(objects->size());
    for (size_t i = 0; i < objects->size(); ++i)
        if (auto err = makeObject((*objects)[i], i))
            return err;
    if (auto err = linkParents())
        return err;
    // Fields last: a reference may name any object or component of the file.
    for (Entry& e : entries) {
        for (auto& [component, values] : e.components) {
            if (auto err = JsonFieldReader::read(*component, *values, *this))
                return e.label + " component '" + std::string(component->typeName()) + "' " + *err;
            // Validation sees the values from the file, but the objects are not attached to their
            // parents yet.
            if (auto err = component->validate())
                return e.label + " component '" + std::string(component->typeName()) + "': " + *err;
        }
    }
    // Going through raw makes the order of entries irrelevant: if B has already moved into A, C
    // can still be adopted by B. Loops were ruled out in linkParents; objects adopting each other
    // would leave no root to own them.
    for (Entry& e : entries)
        if (e.parent)
            entries[e.parentIndex].raw->adoptChild(std::move(e.owned));
    for (Entry& e : entries) {
        // An entry that gave its object to a parent has an empty pointer here; what remains are
        // the roots, in file order.
        if (!e.owned)
            continue;
        if (e.keep)
            out.keptRoots.push_back(e.raw);
        out.roots.push_back(std::move(e.owned));
    }
    return std::nullopt;
}

std::optional<std::string> FileBuilder::makeObject(const json& data, size_t index) {
    if (!data.is_object())
        return "objects[" + std::to_string(index) + "]: expected an object";
    Entry e;
    // The label for errors is chosen before anything is checked: the name if there is one, else
    // the id, else the position in the list.
    auto name = data.find("name");
    auto id = data.find("id");
    if (name != data.end() && name->is_string())
        e.label = "object '" + name->get<std::string>() + "'";
    else if (id != data.end())
        e.label = "object " + id->dump();
    else
        e.label = "objects[" + std::to_string(index) + "]";
    if (id == data.end())
        return e.label + ": missing id";
    if (!id->is_number_integer() && !id->is_string())
        return e.label + ": id must be an integer or a string";
    // entries.size() is the index this entry gets when it is pushed at the end. An error in
    // between abandons the whole build, so an id without an entry is never looked up.
    if (!ids.emplace(id->dump(), entries.size()).second)
        return e.label + ": duplicate id " + id->dump();

    e.owned = std::make_unique<GameObject>("GameObject");
    e.raw = e.owned.get();
    GameObject& o = *e.raw;
    // The library's default object type iterates keys in sorted order, not file order. Components
    // are therefore added after "active" is applied but before the layer, name and transform are
    // set.
    for (const auto& [key, v] : data.items()) {
        if (key == "id") {
            continue;
        } else if (key == "name") {
            if (!v.is_string())
                return e.label + ": name: expected a string";
            o.setName(v.get<std::string>());
        } else if (key == "layer") {
            // Stays -1 for anything that is not a usable layer, including 3.5, true or 32, so one
            // check below reports them all.
            int layer = -1;
            if (v.is_number_integer())
                layer = v.get<int64_t>() >= 0 && v.get<int64_t>() < kLayerCount
                            ? static_cast<int>(v.get<int64_t>())
                            : -1;
            else if (v.is_string())
                layer = SceneLoader::resolveLayer(v.get_ref<const std::string&>());
            if (layer < 0)
                return e.label + ": unknown layer " + v.dump();
            o.setLayer(layer);
        } else if (key == "active") {
            if (!v.is_boolean())
                return e.label + ": active: expected true or false";
            o.setActive(v.get<bool>());
        } else if (key == "keepAcrossScenes") {
            if (!v.is_boolean())
                return e.label + ": keepAcrossScenes: expected true or false";
            e.keep = v.get<bool>();
        } else if (key == "parent") {
            // A null parent means a root, the same as leaving the key out. The id is only
            // remembered here, as the parent may come later in the file.
            if (!v.is_null())
                e.parent = &v;
        } else if (key == "transform") {
            if (!v.is_object())
                return e.label + ": transform: expected an object";
            for (const auto& [part, value] : v.items()) {
                // The value is converted first but judged last, so a misspelt part is reported by
                // its name even when its value is bad too.
                auto vec = readVec3(value);
                if (part != "position" && part != "rotation" && part != "scale")
                    return e.label + ": transform: no such part '" + part + "'";
                if (!vec)
                    return e.label + ": transform " + part + ": expected [x, y, z]";
                if (part == "position")
                    o.transform().setLocalPosition(*vec);
                else if (part == "rotation")
                    o.transform().setLocalEulerAngles(*vec);
                else
                    o.transform().setLocalScale(*vec);
            }
        } else if (key == "components") {
            if (auto err = makeComponents(e, v))
                return err;
        } else {
            return e.label + ": no such key '" + key + "'";
        }
    }
    entries.push_back(std::move(e));
    return std::nullopt;
}

// Creates and attaches the components but leaves their fields unread, because a reference may
// point to an object that does not exist yet.
std::optional<std::string> FileBuilder::makeComponents(Entry& e, const json& list) {
    if (!list.is_array())
        return e.label + ": components: expected a list";
    // Static because entries keep a pointer to it until build reads the fields, long after this
    // call has returned.
    static const json noFields = json::object();
    for (const json& c : list) {
        auto type = c.is_object() ? c.find("type") : c.end();
        if (type == c.end() || !type->is_string())
            return e.label + ": components: expected {\"type\": name, \"fields\": {...}}";
        const std::string& typeName = type->get_ref<const std::string&>();
        std::string label = e.label + " component '" + typeName + "'";
        const json* values = &noFields;
        for (const auto& [key, v] : c.items()) {
            if (key == "fields")
                values = &v;
            else if (key != "type")
                return label + ": no such key '" + key + "'";
        }
        if (!values->is_object())
            return label + ": fields: expected an object";
        auto made = ComponentRegistry::create(typeName);
        if (!made)
            return label + ": unknown component type";
        // The object owns the component; the entry keeps plain pointers to it and to its values.
        e.components.emplace_back(e.raw->addComponent(std::move(made)), values);
    }
    return std::nullopt;
}

// Resolves parent ids to indexes first, then looks for loops, since walking a chain needs the
// indexes of all entries in it.
std::optional<std::string> FileBuilder::linkParents() {
    for (Entry& e : entries) {
        if (!e.parent)
            continue;
        GameObject* parent = objectById(*e.parent);
        if (!parent)
            return e.label + ": parent " + e.parent->dump() + " is not in the file";
        e.parentIndex = ids.at(e.parent->dump());
        if (e.keep)
            return e.label + ": keepAcrossScenes is for root objects only";
    }
    for (const Entry& e : entries) {
        const Entry* p = &e;
        for (size_t steps = 0; p->parent; ++steps) {
            // A chain without a loop has fewer links than there are entries. With A under B and B
            // under A, the walk reaches B, then A, and at step 2 equals the entry count, so it is
            // a loop.
            if (steps == entries.size())
                return e.label + ": parent chain loops";
            p = &entries[p->parentIndex];
        }
    }
    return std::nullopt;
}

}  // namespace

// An empty resolver brings back the default naming.
void SceneLoader::setLayerResolver(LayerResolver resolver) {
    layerResolver() = std::move(resolver);
}

int SceneLoader::resolveLayer(std::string_view name) {
    // A resolver replaces the default rules entirely, "Default" and digits included. Its answer is
    // still checked against 0 to 31, so callers only have to test for a negative result.
    int layer = layerResolver() ? layerResolver()(name) : defaultLayer(name);
    return layer >= 0 && layer < kLayerCount ? layer : -1;
}

LoadResult<ObjectFile> SceneLoader::read(std::string_view path) {
    std::string fileName = Resources::displayName(path, "json");
    // Checked ahead of readText so that a malformed path gets its own message.
    if (!Resources::isValidPath(path))
        return LoadFailure{fileName + ": not a resource path"};
    auto text = Resources::readText(path, "json");
    if (!text)
        return LoadFailure{fileName + ": file not found"};
    return parse(*text, fileName);
}

LoadResult<ObjectFile> SceneLoader::parse(std::string_view text, std::string_view fileName) {
    // Measured on the raw text, before the parser builds anything from it.
    if (jsonTooDeep(text))
        return LoadFailure{std::string(fileName) + ": invalid JSON: " + jsonTooDeepReason()};
    json file;
    try {
        file = json::parse(text);
    } catch (const json::exception& e) {
        // A parse error, or a number too large for a double (out_of_range). Keep the position
        // and reason, drop the library's exception tag.
        std::string_view what = e.what();
        if (auto tag = what.find("] "); tag != std::string_view::npos)
            what.remove_prefix(tag + 2);
        return LoadFailure{std::string(fileName) + ": invalid JSON: " + std::string(what)};
    }
    ObjectFile out;
    FileBuilder builder(file);
    if (auto err = builder.build(out))
        return LoadFailure{std::string(fileName) + ": " + *err};
    return out;
}

bool SceneLoader::loadInto(World& world, std::string_view path) {
    auto loaded = read(path);
    if (!loaded) {
        log::error("scene load failed: {}", loaded.error());
        return false;
    }
    addTo(world, std::move(*loaded));
    return true;
}

void SceneLoader::addTo(World& world, ObjectFile&& file) {
    for (auto& root : file.roots)
        world.addRoot(std::move(root));
    // Kept roots leave the active scene, so a scene load would not create them with it.
    for (GameObject* kept : file.keptRoots) {
        kept->keepAcrossScenes();
        world.refresh(*kept);
    }
    // The roots have been moved out and the kept pointers own nothing; clearing leaves the caller
    // an empty file, so adding it again does nothing.
    file.roots.clear();
    file.keptRoots.clear();
}

}  // namespace gs
