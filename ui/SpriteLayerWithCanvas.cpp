/*
 * Sorts the sprite once, in onStart, with the order and layer that sortingAbove works out from the
 * base canvas.
 */
#include "ui/SpriteLayerWithCanvas.h"

#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "ui/CanvasSorting.h"

namespace gs {

void SpriteLayerWithCanvas::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("baseCanvas", baseCanvas);
    v.field("order", order);
}

void SpriteLayerWithCanvas::onStart() {
    auto* sprite = gameObject().getComponent<SpriteRenderer>();
    // An object without a sprite renderer is passed over silently.
    if (!sprite)
        return;
    // With no result the sprite keeps its own sorting.
    if (std::optional<CanvasSorting> sorting = sortingAbove(baseCanvas, order, *this)) {
        sprite->setSortingOrder(sorting->order);
        sprite->setSortingLayerName(std::move(sorting->layerName));
    }
}

}  // namespace gs
