#pragma once

// The Bullet side of the physics components; only the physics sources include this.

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace gs {
class Rigidbody;
}

namespace gs::detail {

// Exactly zero: a body with no spin, force or torque at all, not merely a small one.
inline bool isZero(const btVector3& v) {
    return v.x() == 0 && v.y() == 0 && v.z() == 0;
}
inline btVector3 toBullet(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBullet(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBullet(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

inline float axisOf(Vec3 v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// A layer index as Bullet's filters take it: out-of-range layers count as the default one.
inline int validLayer(int layer) {
    return layer >= 0 && layer < Layers::kCount ? layer : 0;
}
inline int layerBit(int layer) {
    return static_cast<int>(LayerMask{1} << layer);
}
inline int layerTouches(int layer) {
    return static_cast<int>(Layers::collisionMask(layer));
}

// What a Bullet collision object stands for, kept in its user index.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

struct Pose {
    Vec3 position;
    Quat rotation;
    bool operator==(const Pose&) const = default;
};

inline btTransform toBullet(const Pose& p) {
    return btTransform(toBullet(p.rotation), toBullet(p.position));
}

// Triangle data a mesh shape points into; it lives as long as the shape.
struct MeshBuffers {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct ColliderProxy {
    // Child: one shape of its body's compound. Own: a collision object of its own, static or
    // following its body (triggers and meshes, which must not push or weigh).
    enum class Mode { Detached, Child, Own };

    Collider* owner = nullptr;
    size_t slot = 0;
    Mode mode = Mode::Detached;
    Rigidbody* body = nullptr;
    // The body found for it in the current sync.
    Rigidbody* foundBody = nullptr;
    std::unique_ptr<MeshBuffers> mesh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    // What the shape was built from; a null shape with these set is a shape that cannot be
    // built (a mesh without triangles) and is not retried until they change.
    bool built = false;
    ColliderShape builtShape;
    Vec3 builtScale;
    int layer = 0;
    bool trigger = false;
    // As last given to Bullet: the world pose (Own) or the pose in the body's frame (Child).
    Pose pose;
    // Its place in the body's compound (Child).
    int childIndex = -1;
};

struct BodyProxy {
    Rigidbody* owner = nullptr;
    size_t slot = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> children;
    bool childrenDirty = true;
    // Solid colliders found for it in the current sync. A body without any (a bullet, a
    // missile) carries its triggers in its own compound and pushes nothing.
    int solids = 0;
    bool sensor = false;
    int group = 0;
    int mask = 0;
    // The settings as applied.
    float mass = 0;
    bool kinematic = false;
    bool gravity = false;
    float drag = -1;
    float angularDrag = -1;
    // The object's pose as last given to Bullet.
    Pose pose;
    // The transforms' versions (the body's and its colliders') when `pose` and the colliders'
    // poses were last brought up to them: while it stays, none of them moved.
    uint64_t poseVersion = ~uint64_t{0};
    // Bullet turns a body about its origin, so its compound is centred on the middle of the
    // body's colliders: this point, in the object's frame.
    Vec3 centerOfMass;
    // Linear velocity before the last step, for the contacts it produced.
    Vec3 stepVelocity;
    // A body that only coasts: a sensor that neither falls, slows, spins nor is pushed, so a
    // step would only carry it on along its velocity. The world carries it on itself and
    // keeps it out of Bullet's integration and solver as a kinematic body; its broadphase
    // bounds reach some way ahead along its path and are filed again only when it leaves them.
    bool coasting = false;
    // While coasting, the bounds of its shape about its origin, padded as Bullet pads them;
    // they hold while it neither turns nor changes shape.
    bool coastBounds = false;
    btVector3 coastLo{0, 0, 0};
    btVector3 coastHi{0, 0, 0};
};

// Where Bullet keeps a body whose object stands at `bp.pose`.
inline btTransform simulatedPose(const BodyProxy& bp) {
    return toBullet(bp.pose) * btTransform(btQuaternion::getIdentity(), toBullet(bp.centerOfMass));
}

}  // namespace gs::detail
