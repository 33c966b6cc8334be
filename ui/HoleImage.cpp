/*
 * Picks the stencil test that keeps the image out of the masked area, or leaves it to Image when
 * its own object has an active mask.
 */
#include "ui/HoleImage.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Mask.h"

namespace gs {

StencilState HoleImage::stencilForRendering() const {
    if (auto* m = gameObject().getComponent<Mask>(); m && m->isActiveAndEnabled())
        return Image::stencilForRendering();
    // Depth 2 gives (1 << 2) - 1 = 3. Depth 0 gives 0, so both masked sides are equal and nothing
    // is drawn.
    const int bits = (1 << stencilDepth()) - 1;
    StencilState s;
    s.enabled = true;
    s.reference = bits;
    s.readMask = bits;
    s.writeMask = 0;
    s.op = StencilState::Op::Keep;
    s.compare = StencilState::Compare::NotEqual;
    s.writeColor = true;
    return s;
}

}  // namespace gs
