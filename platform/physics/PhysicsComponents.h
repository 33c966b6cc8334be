#pragma once

namespace gs {

// Registers the physics components (Rigidbody, BoxCollider, SphereCollider, CapsuleCollider,
// MeshCollider, ConstantForce) with the component registry, and lets scene files name
// layers as the layer settings do. The entry point calls it once before loading any scene.
void registerPhysicsComponents();

}  // namespace gs
