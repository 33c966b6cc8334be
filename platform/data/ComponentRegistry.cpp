#include "platform/data/ComponentRegistry.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <map>

namespace gs {

namespace {

struct Method {
    std::string typeName;
    std::string name;
    bool (*accepts)(const Component&);
    std::function<void(Component&)> call;
};

struct Registry {
    std::map<std::string, ComponentRegistry::Factory, std::less<>> types;
    std::map<std::string, Method, std::less<>> methods;  // by "TypeName.method"
};

Registry& registry() {
    // Built on first use, so registrations made during static initialisation find it ready
    // whatever their order.
    static Registry r;
    return r;
}

std::string qualify(std::string_view typeName, std::string_view method) {
    std::string key(typeName);
    key += '.';
    key += method;
    return key;
}

// An entry under the component's own type name wins. Failing that, the first entry in key order
// with this method name whose accepts test passes is used, which lets a method registered for
// another type serve this component.
const Method* findFor(const Component& c, std::string_view method) {
    Registry& r = registry();
    if (auto exact = r.methods.find(qualify(c.typeName(), method)); exact != r.methods.end())
        return &exact->second;
    for (const auto& [key, m] : r.methods)
        if (m.name == method && m.accepts(c))
            return &m;
    return nullptr;
}

}  // namespace

void ComponentRegistry::addType(std::string_view typeName, Factory factory) {
    registry().types[std::string(typeName)] = factory;
}

void ComponentRegistry::addMethodEntry(std::string_view typeName, std::string_view name,
                                       Accepts accepts, std::function<void(Component&)> call) {
    registry().methods[qualify(typeName, name)] =
        Method{std::string(typeName), std::string(name), accepts, std::move(call)};
}

bool ComponentRegistry::has(std::string_view typeName) {
    return registry().types.contains(typeName);
}

// An unknown type name gives null without a log line, so the caller has to report it.
std::unique_ptr<Component> ComponentRegistry::create(std::string_view typeName) {
    auto it = registry().types.find(typeName);
    return it == registry().types.end() ? nullptr : it->second();
}

std::vector<std::string> ComponentRegistry::typeNames() {
    std::vector<std::string> out;
    for (const auto& [name, factory] : registry().types)
        out.push_back(name);
    return out;
}

bool ComponentRegistry::hasMethod(std::string_view qualifiedName) {
    return registry().methods.contains(qualifiedName);
}

namespace {

bool run(Component& c, const Method& m) {
    // The call may register methods and replace the entry it runs from.
    auto call = m.call;
    call(c);
    return true;
}

}  // namespace

bool ComponentRegistry::invoke(Component& c, std::string_view method) {
    const Method* m = findFor(c, method);
    if (!m) {
        log::error("method call failed: '{}' has no method '{}'", c.typeName(), method);
        return false;
    }
    return run(c, *m);
}

bool ComponentRegistry::invoke(GameObject& target, std::string_view qualifiedName) {
    size_t dot = qualifiedName.rfind('.');
    if (dot == std::string_view::npos) {
        log::error("method call failed: '{}' is not TypeName.method", qualifiedName);
        return false;
    }
    std::string_view typeName = qualifiedName.substr(0, dot);
    auto exact = registry().methods.find(qualifiedName);
    for (size_t i = 0; i < target.componentCount(); ++i) {
        Component& c = target.component(i);
        if (c.isRemoved())
            continue;
        const bool named = c.typeName() == typeName;
        // The entry found for the name is the one its own type would find; UI bindings make
        // this call on every drag, and building the name again to look it up cost most of it.
        if (named && exact != registry().methods.end())
            return run(c, exact->second);
        if (named || (exact != registry().methods.end() && exact->second.accepts(c)))
            return invoke(c, qualifiedName.substr(dot + 1));
    }
    // A behaviour taken off on purpose (a crashed aircraft's controls) still gets the calls
    // wired to it in data; they have nowhere to go and nothing to report.
    if (target.hadRemoved(typeName)) {
        log::debug("method call dropped: '{}' left object '{}'", typeName, target.name());
        return false;
    }
    log::error("method call failed: object '{}' has no component '{}'", target.name(), typeName);
    return false;
}

void ComponentRegistry::clear() {
    registry().types.clear();
    registry().methods.clear();
}

}  // namespace gs
