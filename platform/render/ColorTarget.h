#pragma once

#include "platform/core/Math.h"

namespace gs {

// A component with a tint that animations key ("color", "alpha"): UI graphics and sprite
// renderers. The animator finds it on the animated object without knowing the UI.
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color color() const = 0;
    virtual void setColor(Color c) = 0;
};

}  // namespace gs
