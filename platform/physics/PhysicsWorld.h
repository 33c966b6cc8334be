#pragma once

// The physics world: one per engine, on Bullet. The host calls `step` once per physics step,
// after the behaviours' onPhysicsStep; it pushes transforms written by code into the
// simulation, advances it, pulls the simulated bodies back into their transforms and then
// reports the contacts that began, to the behaviours on both colliders' objects and on their
// rigid bodies' objects.

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace gs {

class ConstantForce;

struct RaycastHit {
    Ref<Collider> collider;
    // The collider's rigid body (null for a static collider) and the object that stands for
    // the hit: the body's object, else the collider's own.
    Ref<Rigidbody> rigidbody;
    Ref<GameObject> gameObject;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

// Whether a query sees trigger colliders.
enum class QueryTriggers { Collide, Ignore };

namespace detail {
class PhysicsQueries;
}

// A ray cast now whose hit is worked out only when asked for. It holds the box or sphere whose
// bounds the ray crossed, as it stood when the ray was cast, so the answer is the one `raycast`
// gave at that moment, however the world has moved since; a ray that crosses the bounds of
// more colliders, or of other shapes, is worked out at once. For probes cast every frame whose
// answer is seldom read: most are never worked out at all.
class RayProbe {
public:
    // Whether the ray certainly hit nothing (it crossed no collider's bounds).
    bool missed() const { return settled && !hit; }
    // The point where the ray struck its nearest collider, if it struck one.
    std::optional<Vec3> hitPoint();

private:
    friend class detail::PhysicsQueries;
    // One collider the ray may strike, by value: its place in Bullet's world and the few
    // numbers that make up its shape.
    struct Target {
        alignas(16) float pose[16];  // Bullet's transform, bit for bit
        float dims[3];               // a box's half extents less its margin; a sphere's radius
        float margin;
        bool box;
        float enter;   // where the ray enters its bounds
        size_t order;  // its place among the colliders the query knows, which breaks ties
    };
    static constexpr size_t kTargets = 1;

    bool settled = true;
    std::optional<Vec3> hit;
    Vec3 origin;
    Vec3 direction;
    float length = 0;
    size_t targets = 0;
    Target target[kTargets];
};

class PhysicsWorld {
public:
    static constexpr float kGravity = -9.81f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One physics step of `dt` seconds (the engine's fixed step).
    void step(float dt);

    // Brings the simulation up to the transforms as code left them. Queries do this on their
    // own once per frame; call it after moving colliders by hand to query them again in the
    // same frame.
    void syncTransforms();

    // The closest collider on `layerMask` along the ray; an infinite distance is unlimited.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      LayerMask layerMask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Collide);
    // The same ray as `raycast`, its hit worked out when the probe is asked for it.
    RayProbe probe(Vec3 origin, Vec3 direction,
                   float maxDistance = std::numeric_limits<float>::infinity(),
                   LayerMask layerMask = kAllLayers,
                   QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider on `layerMask` that touches the sphere, each once, in the order found.
    std::vector<Collider*> overlapSphere(Vec3 center, float radius,
                                         LayerMask layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);

private:
    friend class Collider;
    friend class Rigidbody;
    friend class ConstantForce;

    void add(Collider& c);
    void remove(Collider& c);
    void add(Rigidbody& b);
    void remove(Rigidbody& b);
    void add(ConstantForce& f);
    void remove(ConstantForce& f);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace gs
