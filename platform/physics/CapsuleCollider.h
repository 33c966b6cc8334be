/*
 * A collider described by a radius, a height and an axis. fields() visits these after the base's
 * fields, and shape() builds a description from their current values on each call.
 */
#pragma once

#include "platform/physics/Collider.h"

#include <span>

namespace gs {

// The order matters: shape() passes the value on as a number, X as 0, Y as 1 and Z as 2.
enum class CapsuleDirection { X, Y, Z };
std::span<const EnumName> enumNames(CapsuleDirection);

class CapsuleCollider final : public Collider {
    GS_COMPONENT(CapsuleCollider)
public:
    CapsuleCollider() = default;
    CapsuleCollider(const CapsuleCollider&) = default;

    float radius = 0.5f;
    float height = 2;
    CapsuleDirection direction = CapsuleDirection::Y;

    void fields(FieldVisitor& v) override {
        Collider::fields(v);
        v.field("radius", radius);
        v.field("height", height);
        v.field("direction", direction);
    }
    ColliderShape shape() const override {
        return {ColliderShape::Kind::Capsule, {}, radius, height, static_cast<int>(direction), 0};
    }
};

}  // namespace gs
