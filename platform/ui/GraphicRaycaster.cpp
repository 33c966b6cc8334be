/*
 * Collects the raycast targets of one canvas by walking the draw list of the canvas that owns its
 * sorting. That list can also hold items of other canvases, so those are skipped and left to their
 * own raycasters.
 */
#include "platform/ui/GraphicRaycaster.h"

#include "platform/core/GameObject.h"
#include "platform/render/SortingLayers.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace gs {

Canvas* GraphicRaycaster::canvas() const {
    return gameObject().getComponent<Canvas>();
}

void GraphicRaycaster::raycast(Vec2 screenPoint, std::vector<RaycastResult>& out) const {
    Canvas* own = canvas();
    if (!own || !own->isActiveAndEnabled())
        return;
    Canvas* layer = own->sortingCanvas();
    const int sortingLayer = SortingLayers::index(layer->sortingLayerName());
    const auto& draws = layer->drawList();
    for (size_t i = 0; i < draws.size(); ++i) {
        const UiDrawItem& d = draws[i];
        if (d.kind != UiDrawItem::Kind::Graphic || d.canvas != own)
            continue;
        if (!d.graphic->raycastTarget || !d.graphic->raycast(screenPoint))
            continue;
        // The index in the shared list is the depth, which keeps hits from canvases of one layer
        // comparable.
        out.push_back({d.graphic, own, sortingLayer, layer->sortingOrder(), static_cast<int>(i)});
    }
}

}  // namespace gs
