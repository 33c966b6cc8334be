#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

#include <memory>

namespace gs {

namespace detail {
struct BodyProxy;
class ContactTracker;
class PhysicsQueries;
class TransformSync;
}  // namespace detail

// A simulated body. Its colliders are the Collider components on its object and below it
// (down to any nested body). The data fields take effect at the next physics step; velocity
// and forces act on the simulation at once.
class Rigidbody final : public Behaviour {
    GS_COMPONENT(Rigidbody)
public:
    Rigidbody();
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    float mass = 1;
    // Velocity decays as e^(-drag * t); the same for spin with angularDrag.
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Moved only by code writing its transform; pushes dynamic bodies, is pushed by nothing.
    bool isKinematic = false;

    void fields(FieldVisitor& v) override;

    // World units per second.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    // Radians per second about each world axis.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    // World-space force and torque, acting through the next physics step.
    void addForce(Vec3 force);
    void addTorque(Vec3 torque);
    // A push away from `center` that falls off linearly to nothing at `radius` (radius 0:
    // full strength at any distance); bodies beyond the radius are left alone.
    void addExplosionForce(float force, Vec3 center, float radius);

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend class detail::ContactTracker;
    friend class detail::PhysicsQueries;
    friend class detail::TransformSync;
    Vec3 heldVelocity{};
    Vec3 heldAngularVelocity{};
    std::unique_ptr<detail::BodyProxy> proxy;
};

}  // namespace gs
