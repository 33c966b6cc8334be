/*
 * A collider described by one size vector, which fields() exposes after the base's own fields and
 * shape() packs into a Box description, leaving radius and height at 0.
 */
#pragma once

#include "platform/physics/Collider.h"

namespace gs {

class BoxCollider final : public Collider {
    GS_COMPONENT(BoxCollider)
public:
    BoxCollider() = default;
    BoxCollider(const BoxCollider&) = default;

    Vec3 size{1, 1, 1};

    void fields(FieldVisitor& v) override {
        Collider::fields(v);
        v.field("size", size);
    }
    ColliderShape shape() const override { return {ColliderShape::Kind::Box, size, 0, 0, 1, 0}; }
};

}  // namespace gs
