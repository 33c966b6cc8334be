#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace gs {

// A solid contact that began in the last physics step, as one side sees it.
struct Collision {
    // The other side: its collider, that collider's rigid body (null when static) and the
    // body's object (the collider's own object when static).
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Ref<GameObject> gameObject;
    Vec3 point;
    // Points from the other collider toward the receiver.
    Vec3 normal;
    // The receiver's velocity minus the other's, as they were before the step.
    Vec3 relativeVelocity;
};

}  // namespace gs
