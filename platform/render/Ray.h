#pragma once

#include "platform/core/Math.h"

namespace gs {

// A half-line in world space; `direction` has unit length.
struct Ray {
    Vec3 origin;
    Vec3 direction;
};

}  // namespace gs
