/*
 * Gives the particle system the order and layer that sortingAbove works out from the base canvas,
 * at start if so set and again whenever updateLayer is called.
 */
#include "ui/ParticalLayerWithCanvas.h"

#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "ui/CanvasSorting.h"

namespace gs {

void ParticalLayerWithCanvas::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("baseCanvas", baseCanvas);
    v.field("order", order);
    v.field("updateLayerOnStart", updateLayerOnStart);
}

void ParticalLayerWithCanvas::onStart() {
    if (updateLayerOnStart)
        updateLayer();
}

void ParticalLayerWithCanvas::updateLayer() {
    auto* particles = gameObject().getComponent<ParticleSystem>();
    if (!particles)
        return;
    // An empty result leaves the effect's present sorting untouched.
    if (std::optional<CanvasSorting> sorting = sortingAbove(baseCanvas, order, *this)) {
        particles->setSortingOrder(sorting->order);
        // The name can be moved out because sorting is not used again.
        particles->setSortingLayerName(std::move(sorting->layerName));
    }
}

}  // namespace gs
