#include "platform/physics/ConstantForce.h"

#include "platform/physics/PhysicsWorld.h"

namespace gs {

ConstantForce::~ConstantForce() {
    if (registered)
        if (PhysicsWorld* w = PhysicsWorld::current())
            w->remove(*this);
}

void ConstantForce::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current())
        w->add(*this);
}

void ConstantForce::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::current())
        w->remove(*this);
}

}  // namespace gs
