#pragma once

#include "platform/ui/Mask.h"

namespace gs {

// The cut-out of a screen-dimming overlay: as a mask its graphic marks the rectangle, and
// pointer hits on it and below it count only outside that rectangle, so touches inside reach
// whatever lies behind the overlay. Switched off, it lets every hit count.
class Hole : public Mask {
    GS_COMPONENT(Hole)
public:
    Hole() = default;
    Hole(const Hole&) = default;

    bool isRaycastLocationValid(Vec2 screenPoint) const override;
};

}  // namespace gs
