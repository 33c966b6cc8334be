#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace gs {

// Pushes the rigid body on its object with a fixed world-space force and torque at every
// physics step.
class ConstantForce final : public Behaviour {
    GS_COMPONENT(ConstantForce)
public:
    ConstantForce() = default;
    ConstantForce(const ConstantForce&) = default;
    ~ConstantForce() override;

    Vec3 force{};
    Vec3 torque{};

    void fields(FieldVisitor& v) override {
        Behaviour::fields(v);
        v.field("force", force);
        v.field("torque", torque);
    }
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    bool registered = false;
    size_t slot = 0;
};

}  // namespace gs
