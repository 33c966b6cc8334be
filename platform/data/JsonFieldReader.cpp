/*
 * Sets declared fields from JSON through the visit calls that a target's fields() makes. A visit
 * fetches its value by name, checks its type and range, and only then assigns; a key the data
 * lacks leaves the field as it was. The first failure is kept in `err`, after which value()
 * returns null and the remaining visits do nothing. Lists and structs are read by nested readers
 * that carry a longer path, and their error is copied outwards. finish() has to run after the
 * visits, since it compares the data's keys with those the visits found.
 */
#include "platform/data/JsonFieldReader.h"

#include "platform/core/GameObject.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace gs {

using nlohmann::json;

// With this base version a well-formed reference fails as dangling, while null still clears the
// field. The scene loader overrides it with the ids of its file.
GameObject* JsonReadContext::objectById(const json&) const {
    return nullptr;
}

LoadResult<Template> JsonReadContext::loadTemplate(std::string_view path) const {
    return Templates::tryLoad(path);
}

LoadResult<std::shared_ptr<void>> JsonReadContext::loadAsset(std::string_view kind,
                                                             std::string_view path) const {
    return Assets::tryLoad(kind, path);
}

namespace {

// `out` needs room for maxCount numbers. Slots past the array's length stay untouched, so a caller
// can preset defaults for optional numbers; on failure the earlier slots may already be written,
// which is why callers pass a local buffer.
bool readNumbers(const json& j, size_t minCount, size_t maxCount, float* out) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
        return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number())
            return false;
        double d = j[i].get<double>();
        // Checked as a double, because converting a value outside float's range is undefined: 1e39
        // is a valid double but exceeds the largest float, about 3.4e38.
        if (std::fabs(d) > std::numeric_limits<float>::max())
            return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

// The target of a reference: the object itself when the field takes objects, else the named
// component on it, else the first component on it that fits the field.
Object* pickTarget(GameObject& o, const RefField& r, const json* component) {
    // A named component is matched by its exact type name, and the first match wins. The caller
    // has already made sure that the value is a string, as get_ref would throw otherwise.
    if (component) {
        const std::string& type = component->get_ref<const std::string&>();
        for (size_t i = 0; i < o.componentCount(); ++i)
            if (o.component(i).typeName() == type)
                return &o.component(i);
        return nullptr;
    }
    // The object comes before its components, so a field that accepts either gets the object.
    if (r.accepts(&o))
        return &o;
    for (size_t i = 0; i < o.componentCount(); ++i)
        if (r.accepts(&o.component(i)))
            return &o.component(i);
    return nullptr;
}

}  // namespace

JsonFieldReader::JsonFieldReader(const json& d, Mode m, std::string p, const JsonReadContext& c)
    : data(d), mode(m), path(std::move(p)), context(c) {}

// Null means either an absent key or an earlier error, and visits treat both as "leave the field
// alone". An element reader ignores the name and returns its whole value. The pointer leads into
// `data`, which the caller keeps alive.
const json* JsonFieldReader::value(std::string_view name) {
    if (err)
        return nullptr;
    if (mode == Mode::Element)
        return &data;
    auto it = data.find(name);
    if (it == data.end())
        return nullptr;
    // Recorded only when the key was found, so finish() can tell the keys that belong to fields
    // from the rest.
    seen.emplace_back(name);
    return &*it;
}

// Builds the path shown in errors. For field "speed" of a struct that is the third element of
// "waves", the element reader has the path "waves[2]" and the struct's reader gives
// "waves[2].speed".
std::string JsonFieldReader::where(std::string_view name) const {
    if (mode == Mode::Element)
        return path;
    if (path.empty())
        return std::string(name);
    return path + "." + std::string(name);
}

// Later failures are dropped, so the text names the place where reading stopped.
void JsonFieldReader::fail(std::string_view name, std::string_view what) {
    if (err)
        return;
    err = "field '" + where(name) + "': " + std::string(what);
}

// Rejects keys that no visit asked for, such as a misspelled field name. After an error `seen` is
// incomplete, but fail() then keeps the earlier text.
void JsonFieldReader::finish() {
    if (mode != Mode::Object)
        return;
    for (const auto& [key, v] : data.items())
        if (std::find(seen.begin(), seen.end(), key) == seen.end())
            return fail(key, "no such field");
}

void JsonFieldReader::visit(std::string_view name, bool& v) {
    const json* j = value(name);
    if (!j)
        return;
    if (!j->is_boolean())
        return fail(name, "expected true or false");
    v = j->get<bool>();
}

void JsonFieldReader::visit(std::string_view name, int& v) {
    const json* j = value(name);
    if (!j)
        return;
    // The JSON library stores non-negative parsed integers as unsigned, so these are compared
    // before any signed conversion: 3000000000 is refused here rather than wrapped. A value such
    // as 2.0 is a floating-point number and ends in the last branch.
    if (j->is_number_unsigned()) {
        if (j->get<uint64_t>() > static_cast<uint64_t>(INT_MAX))
            return fail(name, "integer out of range");
        v = static_cast<int>(j->get<uint64_t>());
    } else if (j->is_number_integer()) {
        int64_t i = j->get<int64_t>();
        if (i < INT_MIN || i > INT_MAX)
            return fail(name, "integer out of range");
        v = static_cast<int>(i);
    } else {
        fail(name, "expected an integer");
    }
}

// Integers are accepted as well, so 3 and 3.0 give the same field value.
void JsonFieldReader::visit(std::string_view name, float& v) {
    const json* j = value(name);
    if (!j)
        return;
    if (!j->is_number())
        return fail(name, "expected a number");
    double d = j->get<double>();
    if (std::fabs(d) > std::numeric_limits<float>::max())
        return fail(name, "number out of range");
    v = static_cast<float>(d);
}

void JsonFieldReader::visit(std::string_view name, std::string& v) {
    const json* j = value(name);
    if (!j)
        return;
    if (!j->is_string())
        return fail(name, "expected a string");
    v = j->get<std::string>();
}

void JsonFieldReader::visit(std::string_view name, Vec2& v) {
    const json* j = value(name);
    if (!j)
        return;
    float f[2];
    if (!readNumbers(*j, 2, 2, f))
        return fail(name, "expected [x, y]");
    v = {f[0], f[1]};
}

void JsonFieldReader::visit(std::string_view name, Vec3& v) {
    const json* j = value(name);
    if (!j)
        return;
    float f[3];
    if (!readNumbers(*j, 3, 3, f))
        return fail(name, "expected [x, y, z]");
    v = {f[0], f[1], f[2]};
}

void JsonFieldReader::visit(std::string_view name, Color& v) {
    const json* j = value(name);
    if (!j)
        return;
    // Alpha is preset to 1 because the array may stop after three numbers: [1, 0, 0] becomes
    // opaque red.
    float f[4] = {0, 0, 0, 1};
    if (!readNumbers(*j, 3, 4, f))
        return fail(name, "expected [r, g, b, a]");
    v = {f[0], f[1], f[2], f[3]};
}

void JsonFieldReader::visit(std::string_view name, const RefField& r) {
    const json* j = value(name);
    if (!j)
        return;
    // An explicit null clears the reference, unlike a missing key, which keeps what the field
    // held.
    if (j->is_null())
        return r.ref.reset();
    auto id = j->is_object() ? j->find("ref") : j->end();
    if (!j->is_object() || id == j->end())
        return fail(name, "expected {\"ref\": id}");
    const json* component = nullptr;
    // Allows no keys besides "ref" and a string "component". pickTarget relies on that string
    // check.
    for (const auto& [key, item] : j->items()) {
        if (key == "component" && item.is_string()) {
            component = &item;
        } else if (key != "ref") {
            return fail(name, "expected {\"ref\": id, \"component\": \"TypeName\"}");
        }
    }
    GameObject* o = context.objectById(*id);
    if (!o)
        return fail(name, "dangling reference to id " + id->dump());
    Object* target = pickTarget(*o, r, component);
    if (!target) {
        std::string type = component ? component->get<std::string>() : std::string(r.typeName);
        return fail(name, "object " + id->dump() + " has no " + type);
    }
    // A component picked by name has not been tested against the field yet: the type may exist on
    // the object and still not fit.
    if (!r.accepts(target))
        return fail(name, "object " + id->dump() + " is not a " + std::string(r.typeName));
    r.ref.setObject(target);
}

void JsonFieldReader::visit(std::string_view name, EnumField& e) {
    const json* j = value(name);
    if (!j)
        return;
    // A value that is not a string, or a name not in the list, falls through to the message with
    // all the choices.
    if (j->is_string()) {
        for (const EnumName& n : e.names()) {
            if (n.name == j->get_ref<const std::string&>()) {
                e.set(n.value);
                return;
            }
        }
    }
    std::string choices;
    for (const EnumName& n : e.names()) {
        if (!choices.empty())
            choices += ", ";
        choices += n.name;
    }
    fail(name, "expected one of " + choices);
}

void JsonFieldReader::visit(std::string_view name, ListField& l) {
    const json* j = value(name);
    if (!j)
        return;
    if (!j->is_array())
        return fail(name, "expected a list");
    // The list takes the data's length first and its elements are then filled in place. If one
    // fails, the list keeps the new size and the elements read before it.
    l.resize(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
        JsonFieldReader element((*j)[i], Mode::Element, where(name) + "[" + std::to_string(i) + "]",
                                context);
        l.visitElement(i, element);
        // Copied as it is, since the element reader has already put the full path into the text.
        if (element.err) {
            err = element.err;
            return;
        }
    }
}

void JsonFieldReader::visit(std::string_view name, StructField& s) {
    const json* j = value(name);
    if (!j)
        return;
    if (!j->is_object())
        return fail(name, "expected an object");
    JsonFieldReader inner(*j, Mode::Object, where(name), context);
    s.visitFields(inner);
    // A nested object gets the same check for unknown keys as the outermost one.
    inner.finish();
    if (inner.err)
        err = inner.err;
}

void JsonFieldReader::visit(std::string_view name, AssetField& a) {
    const json* j = value(name);
    if (!j)
        return;
    // Null and an empty path both clear the field without asking the context to load anything.
    if (j->is_null() || (j->is_string() && j->get_ref<const std::string&>().empty()))
        return a.assign("", nullptr);
    if (!j->is_string())
        return fail(name, "expected a resource path");
    const std::string& p = j->get_ref<const std::string&>();
    // The field is assigned only after the load succeeds, so a failure leaves the earlier asset in
    // place.
    auto loaded = context.loadAsset(a.kind(), p);
    if (!loaded)
        return fail(name, loaded.error());
    a.assign(p, std::move(loaded.value()));
}

void JsonFieldReader::visit(std::string_view name, Template& t) {
    const json* j = value(name);
    if (!j)
        return;
    if (j->is_null()) {
        t = Template{};
        return;
    }
    // Exactly one key is accepted, so an extra key beside "template" fails with the same message
    // as a missing one.
    auto p = j->is_object() && j->size() == 1 ? j->find("template") : j->end();
    if (p == j->end() || !p->is_string())
        return fail(name, "expected {\"template\": path}");
    auto loaded = context.loadTemplate(p->get_ref<const std::string&>());
    if (!loaded)
        return fail(name, loaded.error());
    t = loaded.value();
}

}  // namespace gs
