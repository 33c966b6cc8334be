/*
 * Turns a world into one ordered draw list. Renderers with content and UI layers that are sorting
 * roots become items in three buckets: opaque, sorted and overlay. Each bucket is sorted by its
 * own rule, then all are joined in that order, so overlays come last. The working lists are
 * members, so a queue that is kept and rebuilt can reuse their storage.
 */
#include "platform/render/RenderQueue.h"

#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/render/SortingLayers.h"
#include "platform/render/UiLayer.h"

#include <algorithm>

namespace gs {

RenderQueue RenderQueue::build(const World& world, Vec3 viewPoint) {
    RenderQueue q;
    q.rebuild(world, viewPoint);
    return q;
}

void RenderQueue::rebuild(const World& world, Vec3 viewPoint) {
    opaque.clear();
    sorted.clear();
    overlay.clear();
    uint32_t found = 0;
    world.findAll(renderers);
    for (Renderer* r : renderers) {
        if (!r->hasContent())
            continue;
        RenderItem item;
        item.renderer = r;
        // The count runs on through the UI layers below, so no two items share a number, and on a
        // full tie a renderer comes before a layer.
        item.sequence = found++;
        item.sortingLayer = SortingLayers::index(r->sortingLayerName());
        item.sortingOrder = r->sortingOrder();
        item.distance = distance(r->transform().position(), viewPoint);
        item.pass = r->pass() == Renderer::Pass::Opaque ? RenderItem::Pass::Opaque
                                                        : RenderItem::Pass::Sorted;
        (item.pass == RenderItem::Pass::Opaque ? opaque : sorted).push_back(item);
    }
    world.findAll(layers);
    for (UiLayer* l : layers) {
        if (!l->isSortingLayerRoot())
            continue;
        RenderItem item;
        item.layer = l;
        item.sequence = found++;
        item.sortingLayer = SortingLayers::index(l->sortingLayerName());
        item.sortingOrder = l->sortingOrder();
        item.distance = l->sortDistance();
        item.pass = l->sortsWithScene() ? RenderItem::Pass::Sorted : RenderItem::Pass::Overlay;
        (item.pass == RenderItem::Pass::Sorted ? sorted : overlay).push_back(item);
    }

    // Ties go by the order found, as a stable sort would keep them; a stable sort would take
    // a buffer from the heap every frame.
    std::sort(opaque.begin(), opaque.end(), [](const RenderItem& a, const RenderItem& b) {
        // Opaque items go nearest first, ignoring sorting layer and order.
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return a.sequence < b.sequence;
    });
    // Layer outranks order, and order outranks distance: an item of order 1 draws after one of
    // order 0 even when it is further away. Within equal layer and order the farthest goes first,
    // so nearer blended surfaces draw over those behind.
    std::sort(sorted.begin(), sorted.end(), [](const RenderItem& a, const RenderItem& b) {
        if (a.sortingLayer != b.sortingLayer)
            return a.sortingLayer < b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder < b.sortingOrder;
        if (a.distance != b.distance)
            return a.distance > b.distance;
        return a.sequence < b.sequence;
    });
    std::sort(overlay.begin(), overlay.end(), [](const RenderItem& a, const RenderItem& b) {
        if (a.sortingLayer != b.sortingLayer)
            return a.sortingLayer < b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder < b.sortingOrder;
        // Distance plays no part for overlays. The unique sequence settles ties, so the result is
        // the same on each sort of the same items.
        return a.sequence < b.sequence;
    });

    items.clear();
    items.insert(items.end(), opaque.begin(), opaque.end());
    items.insert(items.end(), sorted.begin(), sorted.end());
    items.insert(items.end(), overlay.begin(), overlay.end());
}

}  // namespace gs
