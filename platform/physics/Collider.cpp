/*
 * Enters a collider into the physics world when it is enabled and takes it out when it is disabled
 * or destroyed. Each of these looks the world up anew and does nothing when there is none.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BulletProxies.h"
#include "platform/physics/PhysicsWorld.h"

namespace gs {

Collider::Collider() = default;

// The proxy is left null, so a copy starts without an entry in the physics world.
Collider::Collider(const Collider& o) : Behaviour(o), isTrigger(o.isTrigger), center(o.center) {}

Collider::~Collider() {
    if (proxy)
        if (PhysicsWorld* w = findService<PhysicsWorld>())
            w->remove(*this);
}

void Collider::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("isTrigger", isTrigger);
    v.field("center", center);
}

Rigidbody* Collider::attachedRigidbody() const {
    // A disabled body is passed over and the search goes on through the ancestors.
    for (const GameObject* o = &gameObject(); o; o = o->parentObject())
        if (auto* r = o->getComponent<Rigidbody>(); r && r->isActiveAndEnabled())
            return r;
    return nullptr;
}

void Collider::onEnable() {
    if (PhysicsWorld* w = findService<PhysicsWorld>())
        w->add(*this);
}

void Collider::onDisable() {
    if (PhysicsWorld* w = findService<PhysicsWorld>())
        w->remove(*this);
}

}  // namespace gs
