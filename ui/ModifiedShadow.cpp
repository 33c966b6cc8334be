/*
 * Passes a mesh through a pooled triangle list that subclasses can edit, and gives them helpers
 * for stacking shifted copies. A subclass's ModifyVertices reserves room first, then calls addCopy
 * repeatedly with the same start variable.
 */
#include "ui/ModifiedShadow.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/VertexListPool.h"

#include <algorithm>

namespace gs {

void ModifiedShadow::modifyMesh(UiMesh& mesh) {
    if (!isActiveAndEnabled())
        return;
    VertexListPool::Lease list;
    mesh.toTriangleStream(*list);
    ModifyVertices(*list);
    mesh.setTriangleStream(*list);
}

void ModifiedShadow::reserveVertices(std::vector<UiVertex>& list, size_t count) {
    if (list.capacity() < count)
        list.reserve(count);
}

// With 6 vertices the first call works on 0 up to 6 and leaves start at 6, the next on 6 up to 12.
void ModifiedShadow::addCopy(std::vector<UiVertex>& list, size_t& start, size_t count, float x,
                             float y) const {
    applyShadow(list, Color32::from(effectColor()), start, start + count, x, y, useGraphicAlpha());
    start += count;
}

// Needs low <= high, as std::clamp does.
int ModifiedShadow::clampSetting(std::string_view name, int value, int low, int high) const {
    const int clamped = std::clamp(value, low, high);
    if (clamped != value)
        log::warn("{} on '{}': {} {} is out of range, using {}", typeName(), gameObject().name(),
                  name, value, clamped);
    return clamped;
}

}  // namespace gs
