#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

#include <memory>
#include <string_view>

namespace gs {

class Rigidbody;
namespace detail {
struct ColliderProxy;
class PhysicsQueries;
class TransformSync;
}  // namespace detail

// A collider's shape in its own units, before its object's scale.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 size{};            // box: full edge lengths
    float radius = 0;       // sphere, capsule
    float height = 0;       // capsule: end to end, caps included
    int axis = 1;           // capsule: 0 x, 1 y, 2 z
    unsigned revision = 0;  // mesh: changes whenever its triangles do
    bool operator==(const ColliderShape&) const = default;
};

// A solid or trigger volume on an object. It belongs to the nearest rigid body on its object
// or an ancestor and moves with it; without one it is static, though code may still move it.
// Edits to its fields, its object's layer or scale reach the physics world at the next step.
class Collider : public Behaviour {
public:
    static constexpr std::string_view staticTypeName = "Collider";
    ~Collider() override;

    // A trigger reports contacts but pushes nothing.
    bool isTrigger = false;
    // Offset of the shape's centre in the object's local space.
    Vec3 center{};

    void fields(FieldVisitor& v) override;

    // The enabled rigid body on this object or its nearest ancestor that has one.
    Rigidbody* attachedRigidbody() const;
    virtual ColliderShape shape() const = 0;

    void onEnable() override;
    void onDisable() override;

protected:
    Collider();
    Collider(const Collider& o);

private:
    friend class PhysicsWorld;
    friend class detail::PhysicsQueries;
    friend class detail::TransformSync;
    std::unique_ptr<detail::ColliderProxy> proxy;
};

}  // namespace gs
