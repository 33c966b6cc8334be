#pragma once

#include "platform/core/Behaviour.h"
#include "platform/ui/UiMesh.h"

namespace gs {

class Graphic;

// Rewrites the geometry of the graphic on the same object each time it is rebuilt; effects
// run in the order of the object's components. Switching an effect on or off, or changing
// its settings, rebuilds the graphic.
class MeshEffect : public Behaviour {
public:
    ~MeshEffect() override = default;

    void onEnable() override { markGraphicDirty(); }
    void onDisable() override { markGraphicDirty(); }

    virtual void modifyMesh(UiMesh& mesh) = 0;

    Graphic* graphic() const;
    void markGraphicDirty() const;

protected:
    MeshEffect() = default;
    MeshEffect(const MeshEffect&) = default;
};

}  // namespace gs
