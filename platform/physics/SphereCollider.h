/*
 * Adds a saved radius to the shared collider fields and reports it as a sphere shape; changing it
 * makes the next sync rebuild the Bullet shape.
 */
#pragma once

#include "platform/physics/Collider.h"

namespace gs {

class SphereCollider final : public Collider {
    GS_COMPONENT(SphereCollider)
public:
    SphereCollider() = default;
    SphereCollider(const SphereCollider&) = default;

    float radius = 0.5f;

    void fields(FieldVisitor& v) override {
        Collider::fields(v);
        v.field("radius", radius);
    }
    ColliderShape shape() const override {
        return {ColliderShape::Kind::Sphere, {}, radius, 0, 1, 0};
    }
};

}  // namespace gs
