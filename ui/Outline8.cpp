/*
 * Builds the outline from a 3 by 3 grid of offsets, skipping the centre.
 */
#include "ui/Outline8.h"

namespace gs {

void Outline8::ModifyVertices(std::vector<UiVertex>& list) {
    const size_t n = list.size();
    // Eight copies plus the original: 6 vertices need room for 54.
    reserveVertices(list, n * 9);
    const Vec2 d = effectDistance();
    size_t start = 0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            if (x != 0 || y != 0)
                addCopy(list, start, n, d.x * static_cast<float>(x), d.y * static_cast<float>(y));
}

}  // namespace gs
