/*
 * Copies the layer name and order from its fields to the trail renderer at start, with no canvas
 * involved.
 */
#include "ui/TrailLayer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/TrailRenderer.h"

namespace gs {

void TrailLayer::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("sortingOrder", sortingOrder);
    v.field("layerName", layerName);
}

void TrailLayer::onStart() {
    auto* trail = gameObject().getComponent<TrailRenderer>();
    // The missing renderer is logged as an error, and the return keeps the null pointer from being
    // used below.
    if (!trail) {
        log::error("TrailLayer on '{}' has no trail renderer to sort", gameObject().name());
        return;
    }
    trail->setSortingLayerName(layerName);
    trail->setSortingOrder(sortingOrder);
}

}  // namespace gs
