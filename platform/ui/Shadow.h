#pragma once

#include "platform/ui/MeshEffect.h"

#include <vector>

namespace gs {

// Draws a copy of the graphic underneath it, moved by `effectDistance` and filled with
// `effectColor` (its alpha scaled by the graphic's own when `useGraphicAlpha`).
class Shadow : public MeshEffect {
    GS_COMPONENT(Shadow)
public:
    Shadow() = default;
    Shadow(const Shadow&) = default;

    void fields(FieldVisitor& v) override;
    void modifyMesh(UiMesh& mesh) override;

    Color effectColor() const { return color; }
    void setEffectColor(Color c);
    Vec2 effectDistance() const { return distance; }
    void setEffectDistance(Vec2 d);
    bool useGraphicAlpha() const { return graphicAlpha; }
    void setUseGraphicAlpha(bool on);

    // The shadow copy step: appends a copy of each vertex of [start, end) at the end of the
    // list, then turns the vertex in the range into its shadow: moved by (x, y) and given
    // `color`, whose alpha is scaled by the vertex's own when `useGraphicAlpha`. The
    // untouched copies come last, so they draw over their shadows. Grows the list's capacity
    // only when it lacks room.
    static void applyShadow(std::vector<UiVertex>& vertices, Color32 color, size_t start,
                            size_t end, float x, float y, bool useGraphicAlpha);

private:
    Color color = {0, 0, 0, 0.5f};
    Vec2 distance = {1, -1};
    bool graphicAlpha = true;
};

}  // namespace gs
