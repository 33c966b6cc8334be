#pragma once

#include "platform/core/Math.h"

#include <vector>

namespace gs {

class Renderer;
class UiLayer;
class World;

struct RenderItem {
    enum class Pass { Opaque, Sorted, Overlay };
    Pass pass;
    Renderer* renderer = nullptr;  // set for scene renderers
    UiLayer* layer = nullptr;      // set for UI layers
    int sortingLayer = 0;          // place of the sorting layer in SortingLayers
    int sortingOrder = 0;
    float distance = 0;  // from the viewpoint, world units
};

// What one view draws in one frame, in drawing order: the opaque renderers near to far,
// then the sorted renderers and the UI layers that have a rendering camera by sorting
// layer, sorting order and far to near, then the UI layers without a camera over
// everything by sorting layer and order. Equal keys keep the order in which the objects
// were enabled.
class RenderQueue {
public:
    static RenderQueue build(const World& world, Vec3 viewPoint);

    std::vector<RenderItem> items;
};

}  // namespace gs
