#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace gs {

class Canvas;

// Draws its object's particle effect `order` steps above `baseCanvas`, in the canvas's
// sorting layer, so effects can show over (or under) a canvas that sorts with the scene.
class ParticalLayerWithCanvas : public Behaviour {
    GS_COMPONENT(ParticalLayerWithCanvas)
public:
    ParticalLayerWithCanvas() = default;
    ParticalLayerWithCanvas(const ParticalLayerWithCanvas&) = default;

    void fields(FieldVisitor& v) override;
    void onStart() override;

    // Without a particle system on the object nothing happens.
    void updateLayer();

    Ref<Canvas> baseCanvas;
    int order = 1;
    bool updateLayerOnStart = true;
};

}  // namespace gs
