/*
 * Swaps in new triangles and raises the revision, so that shape() compares unequal to the one
 * before.
 */
#include "platform/physics/MeshCollider.h"

namespace gs {

void MeshCollider::setMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices) {
    vertices = std::move(newVertices);
    indices = std::move(newIndices);
    ++revision;
}

}  // namespace gs
