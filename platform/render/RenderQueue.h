#pragma once

#include "platform/core/Math.h"

#include <cstdint>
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
    float distance = 0;     // from the viewpoint, world units
    uint32_t sequence = 0;  // place in the order found, which breaks ties
};

// What one view draws in one frame, in drawing order: the opaque renderers near to far,
// then the sorted renderers and the UI layers that have a rendering camera by sorting
// layer, sorting order and far to near, then the UI layers without a camera over
// everything by sorting layer and order. Equal keys keep the order in which the objects
// were enabled.
class RenderQueue {
public:
    static RenderQueue build(const World& world, Vec3 viewPoint);
    // The same in place, reusing this queue's storage.
    void rebuild(const World& world, Vec3 viewPoint);

    std::vector<RenderItem> items;

private:
    std::vector<Renderer*> renderers;
    std::vector<UiLayer*> layers;
    std::vector<RenderItem> opaque, sorted, overlay;
};

}  // namespace gs
