#pragma once

#include "platform/core/Behaviour.h"

namespace gs {

// A spinner about any of its object's own axes: each second it turns by `localRotateAxes`
// times `speed` degrees, in game time or, with `useUnscaledTime`, in unscaled time.
class CRotate1 : public Behaviour {
    GS_COMPONENT(CRotate1)
public:
    CRotate1() = default;
    CRotate1(const CRotate1&) = default;

    void fields(FieldVisitor& v) override;
    void onUpdate() override;

    Vec3 localRotateAxes;
    float speed = -240;
    bool useUnscaledTime = false;
};

}  // namespace gs
