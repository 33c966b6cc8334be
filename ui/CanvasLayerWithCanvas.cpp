/*
 * Takes the sorting layer and an offset order from baseCanvas and puts them on the object's own
 * canvas. The result is a snapshot: if baseCanvas is sorted differently later, updateLayer has to
 * be called again.
 */
#include "ui/CanvasLayerWithCanvas.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "ui/CanvasSorting.h"

namespace gs {

void CanvasLayerWithCanvas::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("baseCanvas", baseCanvas);
    v.field("order", order);
    v.field("updateLayerOnStart", updateLayerOnStart);
}

void CanvasLayerWithCanvas::onStart() {
    if (updateLayerOnStart)
        updateLayer();
}

void CanvasLayerWithCanvas::updateLayer() {
    std::optional<CanvasSorting> sorting = sortingAbove(baseCanvas, order, *this);
    // Leaving before the canvas lookup means that a missing baseCanvas adds no components.
    if (!sorting)
        return;
    Canvas* canvas = gameObject().getComponent<Canvas>();
    if (!canvas) {
        canvas = gameObject().addComponent<Canvas>();
        gameObject().addComponent<GraphicRaycaster>();
    }
    canvas->setOverrideSorting(true);
    canvas->setSortingOrder(sorting->order);
    canvas->setSortingLayerName(std::move(sorting->layerName));
}

}  // namespace gs
