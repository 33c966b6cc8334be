/*
 * Exposes one simulated body to behaviours, passing velocities and forces straight to Bullet while
 * the component is in the physics world. Enabling adds it and disabling removes it. Outside the
 * world the held velocities stand in for Bullet's, while forces are dropped.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Context.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletProxies.h"
#include "platform/physics/PhysicsWorld.h"

namespace gs {

using detail::fromBullet;
using detail::toBullet;

Rigidbody::Rigidbody() = default;

// The copy takes the settings alone: it starts at rest and outside the simulation until its own
// onEnable adds it.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Behaviour(o),
      mass(o.mass),
      drag(o.drag),
      angularDrag(o.angularDrag),
      useGravity(o.useGravity),
      isKinematic(o.isKinematic) {}

Rigidbody::~Rigidbody() {
    // A world destroyed earlier has already reset the proxy, so this runs only while the body is
    // still registered.
    if (proxy)
        if (PhysicsWorld* w = findService<PhysicsWorld>())
            w->remove(*this);
}

void Rigidbody::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("mass", mass);
    v.field("drag", drag);
    v.field("angularDrag", angularDrag);
    v.field("useGravity", useGravity);
    v.field("isKinematic", isKinematic);
}

Vec3 Rigidbody::velocity() const {
    return proxy ? fromBullet(proxy->body->getLinearVelocity()) : heldVelocity;
}

void Rigidbody::setVelocity(Vec3 v) {
    heldVelocity = v;
    if (proxy)
        proxy->body->setLinearVelocity(toBullet(v));
}

Vec3 Rigidbody::angularVelocity() const {
    return proxy ? fromBullet(proxy->body->getAngularVelocity()) : heldAngularVelocity;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    heldAngularVelocity = w;
    if (proxy)
        proxy->body->setAngularVelocity(toBullet(w));
}

void Rigidbody::addForce(Vec3 force) {
    if (proxy)
        proxy->body->applyCentralForce(toBullet(force));
}

void Rigidbody::addTorque(Vec3 torque) {
    if (proxy)
        proxy->body->applyTorque(toBullet(torque));
}

void Rigidbody::addExplosionForce(float force, Vec3 center, float radius) {
    Vec3 away = transform().position() - center;
    float distance = away.length();
    if (radius > 0 && distance > radius)
        return;
    // With force 10 and radius 4, a body 1 unit away gets a falloff of 0.75 and a push of 7.5; at
    // 4 units it gets none.
    float falloff = radius > 0 ? 1 - distance / radius : 1;
    // A body at the very centre has no "away"; it is thrown upward.
    Vec3 dir = distance > 1e-5f ? away / distance : Vec3::up();
    addForce(dir * (force * falloff));
}

void Rigidbody::onEnable() {
    if (PhysicsWorld* w = findService<PhysicsWorld>())
        w->add(*this);
}

void Rigidbody::onDisable() {
    if (PhysicsWorld* w = findService<PhysicsWorld>())
        w->remove(*this);
}

}  // namespace gs
