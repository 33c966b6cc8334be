#pragma once

#include "platform/physics/Collider.h"

#include <vector>

namespace gs {

// A static triangle mesh (terrain, buildings). Under a rigid body it follows the body but
// never adds to its mass: a dynamic body needs convex colliders to be pushed around.
class MeshCollider final : public Collider {
    GS_COMPONENT(MeshCollider)
public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider&) = default;

    // Vertices in the object's local space; three indices per triangle.
    std::vector<Vec3> vertices;
    std::vector<int> indices;

    // Replaces the triangles of a collider that is already in the physics world (the fields
    // alone are read when the collider enters it).
    void setMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices);

    void fields(FieldVisitor& v) override {
        Collider::fields(v);
        v.field("vertices", vertices);
        v.field("indices", indices);
    }
    ColliderShape shape() const override {
        return {ColliderShape::Kind::Mesh, {}, 0, 0, 1, revision};
    }

private:
    unsigned revision = 0;
};

}  // namespace gs
