#pragma once

#include "platform/core/Behaviour.h"
#include "platform/ui/RaycastFilter.h"
#include "platform/ui/StencilState.h"

namespace gs {

class GameObject;
class Graphic;

// Clips everything below its object to the shape of the graphic on its object: the graphic
// writes the mask's stencil bit, the graphics below draw only where it is set, and after
// them the bit is cleared again. Nested masks use one bit each (`stencilDepth`). Pointer hits
// below a mask count only inside its rectangle.
class Mask : public Behaviour, public RaycastFilter {
    GS_COMPONENT(Mask)
public:
    Mask() = default;
    Mask(const Mask&) = default;

    void fields(FieldVisitor& v) override;

    bool isRaycastLocationValid(Vec2 screenPoint) const override;

    Graphic* graphic() const;
    // Masks above this one, up to the canvas that owns its sorting.
    int stencilDepth() const { return enclosingMasks(gameObject()); }
    // Active masks on the ancestors of `object`, up to the canvas that owns its sorting.
    static int enclosingMasks(const GameObject& object);
    // The draw after the masked graphics that takes this mask's bit out again.
    StencilState unmaskStencil() const;

    bool showMaskGraphic = true;
};

}  // namespace gs
