#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace gs {

// Grows its object linearly from the scale it had when it first became active: after t
// seconds it is (1 + t * scaleSpeed / 5) times that size.
class BulletScale final : public Behaviour {
    GS_COMPONENT(BulletScale)
public:
    BulletScale() = default;
    BulletScale(const BulletScale&) = default;

    float scaleSpeed = 1;
    Vec3 initScale;
    float temp = 1;

    void fields(FieldVisitor& v) override;
    void onStart() override;
    void onUpdate() override;
};

}  // namespace gs
