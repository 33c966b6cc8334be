#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace gs {

class Canvas;

// Draws its object's sprite `order` steps above `baseCanvas`, in the canvas's sorting layer,
// set once before the first frame.
class SpriteLayerWithCanvas : public Behaviour {
    GS_COMPONENT(SpriteLayerWithCanvas)
public:
    SpriteLayerWithCanvas() = default;
    SpriteLayerWithCanvas(const SpriteLayerWithCanvas&) = default;

    void fields(FieldVisitor& v) override;
    void onStart() override;

    Ref<Canvas> baseCanvas;
    int order = 1;
};

}  // namespace gs
