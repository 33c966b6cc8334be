#pragma once

#include "platform/core/Fields.h"
#include "platform/core/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace gs {

class GameObject;
class Transform;

// Declares a component type's name and its copy. Put it first in the class body; the class
// needs a default constructor and a copy constructor (copies come from templates, which are
// never live, so the copy takes their data and none of their run-time state).
#define GS_COMPONENT(Type)                                    \
public:                                                       \
    static constexpr std::string_view staticTypeName = #Type; \
    std::string_view typeName() const override {              \
        return staticTypeName;                                \
    }                                                         \
    std::unique_ptr<::gs::Component> clone() const override { \
        return std::make_unique<Type>(*this);                 \
    }                                                         \
                                                              \
private:

class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    bool hasOwner() const { return owner != nullptr; }

    virtual std::string_view typeName() const = 0;
    virtual std::unique_ptr<Component> clone() const = 0;
    // The fields that data files set; derived classes call their base's first.
    virtual void fields(FieldVisitor&) {}
    // Checked once a data file has set every field: a text saying what is wrong makes the file
    // fail to load, so bad content is caught when it is read rather than when it is used.
    virtual std::optional<std::string> validate() const { return std::nullopt; }

    // Set once `GameObject::removeComponent` took it off its object; it is deleted at the end
    // of the frame.
    bool isRemoved() const { return removed; }

    // A small number of this object's concrete type, the same for every component of that
    // type: lookups by type keep their answers per number (see `componentCast`).
    std::uint32_t typeNumber() const {
        if (number == kNoNumber)
            number = numberOf(typeid(*this));
        return number;
    }

protected:
    Component() = default;
    Component(const Component& o) : Object(o) {}
    Component& operator=(const Component&) = delete;

private:
    friend class GameObject;
    friend class World;
    static constexpr std::uint32_t kNoNumber = UINT32_MAX;
    static std::uint32_t numberOf(const std::type_info& type);

    GameObject* owner = nullptr;
    bool removed = false;
    // Taken on the first lookup, when the object is whole; a copy may be of another type
    // (a derived type without its own clone), so it finds its own.
    mutable std::uint32_t number = kNoNumber;
};

namespace detail {

// Whether each concrete type (by its number) is a T: 0 not asked yet, 1 no, 2 yes.
template <class T>
inline std::vector<std::uint8_t> isA;

// Works out and keeps whether concrete type `n` is a T. Out of line, so that the table read
// that answers every later lookup stays small enough to inline into loops over components.
template <class T>
[[gnu::noinline]] void learnIsA(Component* c, std::uint32_t n) {
    std::vector<std::uint8_t>& known = isA<T>;
    if (n >= known.size())
        known.resize(n + 1, 0);
    if (known[n] == 0)
        known[n] = dynamic_cast<T*>(c) ? 2 : 1;
}

}  // namespace detail

// `dynamic_cast<T*>(c)` for components, with the answer for c's concrete type kept after the
// first time: looking components up by type every frame then costs a table read instead of
// a walk of the class hierarchy. Main thread only, like the rest of the object model.
template <class T>
T* componentCast(Component* c) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<Plain, Component>) {
        return c;
    } else {
        if (!c)
            return nullptr;
        const std::uint32_t n = c->typeNumber();
        const std::vector<std::uint8_t>& known = detail::isA<Plain>;
        if (n >= known.size() || known[n] == 0) [[unlikely]]
            detail::learnIsA<Plain>(c, n);
        if (known[n] == 1)
            return nullptr;
        // A component class reaches its component base by a fixed offset; an interface
        // beside it (an event handler, say) still needs the cast to find its place.
        if constexpr (std::is_base_of_v<Component, Plain>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }
}

template <class T>
const T* componentCast(const Component* c) {
    return componentCast<const T>(const_cast<Component*>(c));
}

}  // namespace gs
