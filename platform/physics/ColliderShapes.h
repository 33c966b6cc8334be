#pragma once

// Building a collider's Bullet shape from its own units and its object's scale.

#include "platform/core/Math.h"
#include "platform/physics/BulletProxies.h"

#include <memory>

namespace gs::detail {

// Shapes never shrink below this, so a collider scaled to zero (an object growing into view)
// stays a valid, if tiny, shape.
constexpr float kMinExtent = 1e-3f;

// The shape of `c` as `s` scaled by `scale`, or null (with the reason in the error log) when
// it cannot be built. A mesh shape points into `buffers`, which must outlive it.
std::unique_ptr<btCollisionShape> makeShape(const Collider& c, const ColliderShape& s, Vec3 scale,
                                            std::unique_ptr<MeshBuffers>& buffers);

}  // namespace gs::detail
