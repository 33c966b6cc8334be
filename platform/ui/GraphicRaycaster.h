#pragma once

#include "platform/core/Behaviour.h"

#include <vector>

namespace gs {

class Canvas;
class Graphic;

struct RaycastResult {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the graphic's own canvas
    int sortingLayer = 0;      // place of the canvas's sorting layer
    int sortingOrder = 0;
    int depth = 0;  // place in its layer's drawing order; higher draws later
};

// Finds the raycast targets of its object's canvas under a screen point. A canvas without a
// raycaster takes no touches, nested canvases included: each needs its own.
class GraphicRaycaster : public Behaviour {
    GS_COMPONENT(GraphicRaycaster)
public:
    GraphicRaycaster() = default;
    GraphicRaycaster(const GraphicRaycaster&) = default;

    Canvas* canvas() const;
    // Appends the hits, in no particular order.
    void raycast(Vec2 screenPoint, std::vector<RaycastResult>& out) const;
};

}  // namespace gs
