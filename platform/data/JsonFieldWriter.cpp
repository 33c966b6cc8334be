/*
 * Turns declared fields into JSON, with one visit overload per kind of value. The source's
 * fields() calls visit, and put stores the result in out, either under the field's name or as the
 * whole value. Lists and structs run a nested writer with the same reference callback and move its
 * output into the parent's.
 */
#include "platform/data/JsonFieldWriter.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Portable.h"

#include <charconv>
#include <cstdlib>

namespace gs {

using nlohmann::json;

// JSON numbers are doubles, so 0.1f widened directly would be written as 0.10000000149011612;
// going through the shortest text gives 0.1.
json JsonFieldWriter::number(float f) {
    return std::strtod(shortestText(f).c_str(), nullptr);
}

json JsonFieldWriter::array(Vec3 v) {
    return json::array({number(v.x), number(v.y), number(v.z)});
}

// An element starts as null and an object as {}, so a struct that declares no fields still writes
// {}.
JsonFieldWriter::JsonFieldWriter(const RefWriter& r, bool e)
    : refs(r), element(e), out(e ? json() : json::object()) {}

void JsonFieldWriter::put(std::string_view name, json value) {
    // A list element has a value but no key, so its name is ignored.
    if (element)
        out = std::move(value);
    else
        out[std::string(name)] = std::move(value);
}

void JsonFieldWriter::visit(std::string_view name, bool& v) {
    put(name, v);
}
void JsonFieldWriter::visit(std::string_view name, int& v) {
    put(name, v);
}
void JsonFieldWriter::visit(std::string_view name, float& v) {
    put(name, number(v));
}
void JsonFieldWriter::visit(std::string_view name, std::string& v) {
    put(name, v);
}

void JsonFieldWriter::visit(std::string_view name, Vec2& v) {
    put(name, json::array({number(v.x), number(v.y)}));
}

void JsonFieldWriter::visit(std::string_view name, Vec3& v) {
    put(name, array(v));
}

void JsonFieldWriter::visit(std::string_view name, Color& v) {
    put(name, json::array({number(v.r), number(v.g), number(v.b), number(v.a)}));
}

void JsonFieldWriter::visit(std::string_view name, const RefField& r) {
    Object* target = r.ref.object();
    if (!target)
        return put(name, nullptr);
    // A given callback decides for both objects and components; the name forms below apply only
    // when it is empty.
    if (refs)
        return put(name, refs(*target));
    if (auto* o = dynamic_cast<GameObject*>(target))
        return put(name, {{"object", o->name()}});
    auto* c = dynamic_cast<Component*>(target);
    if (c && c->hasOwner())
        return put(name, {{"object", c->gameObject().name()}, {"component", c->typeName()}});
    put(name, nullptr);
}

void JsonFieldWriter::visit(std::string_view name, EnumField& e) {
    // The first name wins when several share a value; a value with no name is written as its
    // number.
    for (const EnumName& n : e.names())
        if (n.value == e.get())
            return put(name, n.name);
    put(name, e.get());
}

void JsonFieldWriter::visit(std::string_view name, ListField& l) {
    json list = json::array();
    for (size_t i = 0; i < l.size(); ++i) {
        JsonFieldWriter w(refs, true);
        l.visitElement(i, w);
        list.push_back(std::move(w.out));
    }
    put(name, std::move(list));
}

void JsonFieldWriter::visit(std::string_view name, StructField& s) {
    JsonFieldWriter w(refs, false);
    s.visitFields(w);
    put(name, std::move(w.out));
}

void JsonFieldWriter::visit(std::string_view name, AssetField& a) {
    if (a.path().empty())
        return put(name, nullptr);
    put(name, a.path());
}

void JsonFieldWriter::visit(std::string_view name, Template& t) {
    if (t.path.empty())
        return put(name, nullptr);
    put(name, {{"template", t.path}});
}

}  // namespace gs
