#pragma once

#include "platform/core/Math.h"

namespace gs {

// A half-line in world space; `direction` has unit length.
struct Ray {
    Vec3 origin;
    Vec3 direction;
    Vec3 pointAt(float distance) const { return origin + direction * distance; }
};

}  // namespace gs
