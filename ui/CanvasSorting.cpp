/*
 * Computes a sorting relative to a canvas and leaves applying it to the caller. A base at order 5
 * with an offset of 1 gives order 6 in the same layer; the adapter serves only to name the culprit
 * in the log.
 */
#include "ui/CanvasSorting.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"

namespace gs {

std::optional<CanvasSorting> sortingAbove(const Ref<Canvas>& baseCanvas, int order,
                                          const Component& adapter) {
    Canvas* base = baseCanvas.get();
    if (!base) {
        log::error("{} on '{}' has no baseCanvas; its sorting is left as it is", adapter.typeName(),
                   adapter.gameObject().name());
        return std::nullopt;
    }
    return CanvasSorting{std::string(base->sortingLayerName()), base->sortingOrder() + order};
}

}  // namespace gs
