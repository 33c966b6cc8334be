#include "platform/render/RenderQueue.h"

#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/render/SortingLayers.h"
#include "platform/render/UiLayer.h"

#include <algorithm>

namespace gs {

RenderQueue RenderQueue::build(const World& world, Vec3 viewPoint) {
    std::vector<RenderItem> opaque, sorted, overlay;
    for (Renderer* r : world.findAll<Renderer>()) {
        if (!r->hasContent())
            continue;
        RenderItem item;
        item.renderer = r;
        item.sortingLayer = SortingLayers::index(r->sortingLayerName());
        item.sortingOrder = r->sortingOrder();
        item.distance = distance(r->transform().position(), viewPoint);
        item.pass = r->pass() == Renderer::Pass::Opaque ? RenderItem::Pass::Opaque
                                                        : RenderItem::Pass::Sorted;
        (item.pass == RenderItem::Pass::Opaque ? opaque : sorted).push_back(item);
    }
    for (UiLayer* l : world.findAll<UiLayer>()) {
        if (!l->isSortingLayerRoot())
            continue;
        RenderItem item;
        item.layer = l;
        item.sortingLayer = SortingLayers::index(l->sortingLayerName());
        item.sortingOrder = l->sortingOrder();
        item.distance = l->sortDistance();
        item.pass = l->sortsWithScene() ? RenderItem::Pass::Sorted : RenderItem::Pass::Overlay;
        (item.pass == RenderItem::Pass::Sorted ? sorted : overlay).push_back(item);
    }

    std::stable_sort(opaque.begin(), opaque.end(), [](const RenderItem& a, const RenderItem& b) {
        return a.distance < b.distance;
    });
    std::stable_sort(sorted.begin(), sorted.end(), [](const RenderItem& a, const RenderItem& b) {
        if (a.sortingLayer != b.sortingLayer)
            return a.sortingLayer < b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder < b.sortingOrder;
        return a.distance > b.distance;
    });
    std::stable_sort(overlay.begin(), overlay.end(), [](const RenderItem& a, const RenderItem& b) {
        if (a.sortingLayer != b.sortingLayer)
            return a.sortingLayer < b.sortingLayer;
        return a.sortingOrder < b.sortingOrder;
    });

    RenderQueue q;
    q.items.reserve(opaque.size() + sorted.size() + overlay.size());
    q.items.insert(q.items.end(), opaque.begin(), opaque.end());
    q.items.insert(q.items.end(), sorted.begin(), sorted.end());
    q.items.insert(q.items.end(), overlay.begin(), overlay.end());
    return q;
}

}  // namespace gs
