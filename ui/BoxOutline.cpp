/*
 * Surrounds a graphic with shifted copies of its vertices, laid out on a grid. Both half counts
 * are bounded below by 1, on creation and in the setters, and ModifyVertices relies on that when
 * it divides by them.
 */
#include "ui/BoxOutline.h"

#include <algorithm>

namespace gs {

void BoxOutline::fields(FieldVisitor& v) {
    ModifiedShadow::fields(v);
    v.field("halfSampleCountX", halfX);
    v.field("halfSampleCountY", halfY);
}

void BoxOutline::onCreate() {
    halfX = clampSetting("halfSampleCountX", halfX, 1, maxHalfSampleCount);
    halfY = clampSetting("halfSampleCountY", halfY, 1, maxHalfSampleCount);
}

void BoxOutline::setHalfSampleCountX(int value) {
    halfX = std::clamp(value, 1, maxHalfSampleCount);
    markGraphicDirty();
}

void BoxOutline::setHalfSampleCountY(int value) {
    halfY = std::clamp(value, 1, maxHalfSampleCount);
    markGraphicDirty();
}

void BoxOutline::ModifyVertices(std::vector<UiVertex>& list) {
    const size_t n = list.size();
    const auto columns = static_cast<size_t>(2 * halfX + 1);
    const auto rows = static_cast<size_t>(2 * halfY + 1);
    // With both half counts at 1 the grid is 3 by 3, so this makes room for nine times the
    // vertices: eight copies, and the graphic itself in place of the centre cell.
    reserveVertices(list, n * columns * rows);
    const Vec2 d = effectDistance();
    const float stepX = d.x / static_cast<float>(halfX);
    const float stepY = d.y / static_cast<float>(halfY);
    size_t start = 0;
    for (int x = -halfX; x <= halfX; ++x)
        for (int y = -halfY; y <= halfY; ++y)
            if (x != 0 || y != 0)
                addCopy(list, start, n, stepX * static_cast<float>(x),
                        stepY * static_cast<float>(y));
}

}  // namespace gs
