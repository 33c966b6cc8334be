#include "platform/ui/MeshEffect.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace gs {

Graphic* MeshEffect::graphic() const {
    return gameObject().getComponent<Graphic>();
}

void MeshEffect::markGraphicDirty() const {
    if (Graphic* g = graphic())
        g->setVerticesDirty();
}

}  // namespace gs
