#pragma once

#include "platform/core/Behaviour.h"

namespace gs {

// A spinner: turns its object about its own z axis by `speed` degrees a second, in game time,
// or in unscaled time (spinning on while the game is paused) when `useUnscaledTime`.
class CRotate : public Behaviour {
    GS_COMPONENT(CRotate)
public:
    CRotate() = default;
    CRotate(const CRotate&) = default;

    void fields(FieldVisitor& v) override;
    void onUpdate() override;

    float speed = -240;
    bool useUnscaledTime = false;
};

}  // namespace gs
