/*
 * Registers a constant force with the physics world when it is enabled and removes it when
 * disabled, or at destruction if it is still registered.
 */
#include "platform/physics/ConstantForce.h"

#include "platform/core/Context.h"
#include "platform/physics/PhysicsWorld.h"

namespace gs {

ConstantForce::~ConstantForce() {
    if (registered)
        if (PhysicsWorld* w = findService<PhysicsWorld>())
            w->remove(*this);
}

void ConstantForce::onEnable() {
    if (PhysicsWorld* w = findService<PhysicsWorld>())
        w->add(*this);
}

void ConstantForce::onDisable() {
    if (PhysicsWorld* w = findService<PhysicsWorld>())
        w->remove(*this);
}

}  // namespace gs
