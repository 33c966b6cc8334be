/*
 * Visits the base fields first, then the two sorting keys.
 */
#include "platform/render/Renderer.h"

namespace gs {

void Renderer::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("sortingLayerName", layerName);
    v.field("sortingOrder", order);
}

}  // namespace gs
