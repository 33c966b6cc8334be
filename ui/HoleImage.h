#pragma once

#include "platform/ui/Image.h"

namespace gs {

// The dimming image of an overlay with a hole: it draws only where the masks around it did
// not draw, so under a `Hole` it covers everything except the hole's rectangle.
class HoleImage : public Image {
    GS_COMPONENT(HoleImage)
public:
    HoleImage() = default;
    HoleImage(const HoleImage&) = default;

    // With d the masks around it (0 when it is not maskable): reference and read mask
    // 2^d - 1, nothing written, drawn where the stencil differs. An image that is itself a
    // mask draws as any mask's graphic does.
    StencilState stencilForRendering() const override;
};

}  // namespace gs
