#pragma once

#include "platform/core/Fields.h"
#include "platform/core/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

protected:
    Component() = default;
    Component(const Component& o) : Object(o) {}
    Component& operator=(const Component&) = delete;

private:
    friend class GameObject;
    friend class World;
    GameObject* owner = nullptr;
    bool removed = false;
};

}  // namespace gs
