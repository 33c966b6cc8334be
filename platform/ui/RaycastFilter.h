#pragma once

#include "platform/core/Math.h"

namespace gs {

// A component that can veto pointer hits on its object's graphics and those below it (masks
// keep touches to their rectangle). Only active and enabled filters take part.
class RaycastFilter {
public:
    virtual ~RaycastFilter() = default;
    virtual bool isRaycastLocationValid(Vec2 screenPoint) const = 0;
};

}  // namespace gs
