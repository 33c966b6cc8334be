/*
 * Counts the active masks around an object and derives a mask's stencil bit from that: with n
 * masks above it, a mask uses bit n. The same count gives the state that clears the bit again.
 */
#include "platform/ui/Mask.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace gs {

void Mask::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("showMaskGraphic", showMaskGraphic);
}

bool Mask::isRaycastLocationValid(Vec2 screenPoint) const {
    auto* rt = gameObject().getComponent<RectTransform>();
    return rt && rt->containsScreenPoint(screenPoint);
}

Graphic* Mask::graphic() const {
    return gameObject().getComponent<Graphic>();
}

int Mask::enclosingMasks(const GameObject& object) {
    if (auto* c = object.getComponent<Canvas>(); c && c->isSortingLayerRoot())
        return 0;
    int depth = 0;
    for (GameObject* o = object.parentObject(); o; o = o->parentObject()) {
        if (auto* m = o->getComponent<Mask>(); m && m->isActiveAndEnabled())
            ++depth;
        // Checked after the mask, so a mask on the canvas's own object still counts.
        if (auto* c = o->getComponent<Canvas>(); c && c->isSortingLayerRoot())
            break;
    }
    return depth;
}

StencilState Mask::unmaskStencil() const {
    const int depth = stencilDepth();
    const int bit = 1 << depth, below = bit - 1;
    StencilState s;
    s.enabled = true;
    // At depth 1 the reference is 1 and the write mask 3, so pixels holding 3 go back to 1 and the
    // outer mask stays.
    s.reference = below;
    s.readMask = below;
    s.writeMask = bit | below;
    s.op = StencilState::Op::Replace;
    s.compare = depth == 0 ? StencilState::Compare::Always : StencilState::Compare::Equal;
    s.writeColor = false;
    return s;
}

}  // namespace gs
