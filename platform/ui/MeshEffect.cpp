#include "platform/ui/MeshEffect.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace gs {

Graphic* MeshEffect::graphic() const {
    // An effect not yet on an object (being set up by code) has no graphic to rebuild.
    return hasOwner() ? gameObject().getComponent<Graphic>() : nullptr;
}

void MeshEffect::markGraphicDirty() const {
    if (Graphic* g = graphic())
        g->setVerticesDirty();
}

}  // namespace gs
