#pragma once

// Component types by name, for scene and template files, and the methods that data may call
// by name ("PlayerPlane.onPointerDown" bound to a UI event, animation events). Registration is
// explicit: each library exposes a `registerXxxComponents()` that the entry point calls, since
// self-registering statics are dropped from static libraries.

#include "platform/core/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

class GameObject;

class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();

    // Registering a type or method again replaces the earlier entry.
    template <class T>
    static void add() {
        addType(T::staticTypeName,
                []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
    }
    // A no-argument method data may call; it is found on `T` and on types derived from it.
    template <class T>
    static void addMethod(std::string_view name, void (T::*method)()) {
        addMethodEntry(
            T::staticTypeName, name,
            [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
            [method](Component& c) { (static_cast<T&>(c).*method)(); });
    }

    static bool has(std::string_view typeName);
    // A new default component of the type, or null for a name nobody registered.
    static std::unique_ptr<Component> create(std::string_view typeName);
    static std::vector<std::string> typeNames();

    // "TypeName.method".
    static bool hasMethod(std::string_view qualifiedName);
    // Calls the method on `c`, looked up on its own type first, then on the registered types
    // it derives from. False (and an error line) when there is no such method.
    static bool invoke(Component& c, std::string_view method);
    // Calls "TypeName.method" on the first component of that type on `target`.
    static bool invoke(GameObject& target, std::string_view qualifiedName);

    static void clear();

private:
    using Accepts = bool (*)(const Component&);
    static void addType(std::string_view typeName, Factory factory);
    static void addMethodEntry(std::string_view typeName, std::string_view name, Accepts accepts,
                               std::function<void(Component&)> call);
};

}  // namespace gs
