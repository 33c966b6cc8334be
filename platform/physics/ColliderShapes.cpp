/*
 * Turns a collider's shape description into a Bullet shape with the object's scale already worked
 * into its dimensions or vertices. makeShape builds boxes, spheres and capsules itself and hands
 * meshes to meshShape, which also fills the buffers the Bullet shape reads from.
 */
#include "platform/physics/ColliderShapes.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/MeshCollider.h"

#include <algorithm>
#include <cmath>

namespace gs::detail {

namespace {

constexpr float kDefaultMargin = 0.04f;

std::unique_ptr<btCollisionShape> meshShape(const MeshCollider& m, Vec3 scale,
                                            std::unique_ptr<MeshBuffers>& buffers) {
    const auto& verts = m.vertices;
    const auto& idx = m.indices;
    // Bullet follows these indices without checking them, so a single one out of range rejects the
    // whole mesh.
    bool usable = !verts.empty() && !idx.empty() && idx.size() % 3 == 0 &&
                  std::all_of(idx.begin(), idx.end(), [&](int i) {
                      return i >= 0 && static_cast<size_t>(i) < verts.size();
                  });
    if (!usable) {
        log::error("mesh collider on '{}' has no usable triangles; it is left out of physics",
                   m.gameObject().name());
        return nullptr;
    }
    buffers = std::make_unique<MeshBuffers>();
    buffers->vertices.reserve(verts.size() * 3);
    for (Vec3 v : verts) {
        Vec3 s = gs::scale(v, scale);
        buffers->vertices.insert(buffers->vertices.end(), {s.x, s.y, s.z});
    }
    buffers->indices = idx;
    // Bullet keeps only pointers into both buffers, so they are filled completely before data() is
    // taken. The strides are in bytes: three ints per triangle, three scalars per vertex.
    buffers->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(idx.size() / 3), buffers->indices.data(),
        3 * static_cast<int>(sizeof(int)), static_cast<int>(verts.size()), buffers->vertices.data(),
        3 * static_cast<int>(sizeof(btScalar)));
    return std::make_unique<btBvhTriangleMeshShape>(buffers->array.get(), true);
}

}  // namespace

std::unique_ptr<btCollisionShape> makeShape(const Collider& c, const ColliderShape& s, Vec3 scale,
                                            std::unique_ptr<MeshBuffers>& buffers) {
    Vec3 a{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    float largest = std::max({a.x, a.y, a.z});
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            // Bullet takes half extents: a size of 2 under a scale of -3 gives 3.
            btVector3 half(std::max(std::fabs(s.size.x) * a.x * 0.5f, kMinExtent),
                           std::max(std::fabs(s.size.y) * a.y * 0.5f, kMinExtent),
                           std::max(std::fabs(s.size.z) * a.z * 0.5f, kMinExtent));
            auto box = std::make_unique<btBoxShape>(half);
            // Bullet keeps a box's margin inside its extents; a thin box needs a thinner one.
            box->setMargin(std::min(kDefaultMargin, 0.25f * half[half.minAxis()]));
            return box;
        }
        case ColliderShape::Kind::Sphere:
            // A sphere cannot be stretched, so under uneven scale it grows with the largest axis.
            return std::make_unique<btSphereShape>(
                std::max(std::fabs(s.radius) * largest, kMinExtent));
        case ColliderShape::Kind::Capsule: {
            int axis = std::clamp(s.axis, 0, 2);
            // These are the two axes across the capsule: for axis 1 they are 2 and 0.
            float across = std::max(axisOf(a, (axis + 1) % 3), axisOf(a, (axis + 2) % 3));
            float r = std::max(std::fabs(s.radius) * across, kMinExtent);
            // Bullet's capsule height leaves out the caps: height 2 with radius 0.5 at unit scale
            // gives 1. A capsule shorter than its two caps gets 0 and is a sphere.
            float straight = std::max(std::fabs(s.height) * axisOf(a, axis) - 2 * r, 0.0f);
            if (axis == 0)
                return std::make_unique<btCapsuleShapeX>(r, straight);
            if (axis == 2)
                return std::make_unique<btCapsuleShapeZ>(r, straight);
            return std::make_unique<btCapsuleShape>(r, straight);
        }
        case ColliderShape::Kind::Mesh:
            return meshShape(static_cast<const MeshCollider&>(c), scale, buffers);
    }
    return nullptr;
}

}  // namespace gs::detail
