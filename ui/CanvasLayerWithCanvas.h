#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace gs {

class Canvas;

// Makes its object's canvas a layer of its own that draws `order` steps above `baseCanvas`,
// in the same sorting layer. An object without a canvas gets one, with a raycaster so that
// it still takes touches.
class CanvasLayerWithCanvas : public Behaviour {
    GS_COMPONENT(CanvasLayerWithCanvas)
public:
    CanvasLayerWithCanvas() = default;
    CanvasLayerWithCanvas(const CanvasLayerWithCanvas&) = default;

    void fields(FieldVisitor& v) override;
    void onStart() override;

    void updateLayer();

    Ref<Canvas> baseCanvas;
    int order = 1;
    bool updateLayerOnStart = true;
};

}  // namespace gs
