/*
 * Puts a tinted, shifted copy of a graphic beneath it by doubling the graphic's mesh. The setters
 * store a value and mark the graphic dirty; modifyMesh reads those values, lets applyShadow double
 * the vertices, then appends a second set of triangles.
 */
#include "platform/ui/Shadow.h"

namespace gs {

void Shadow::fields(FieldVisitor& v) {
    MeshEffect::fields(v);
    v.field("effectColor", color);
    v.field("effectDistance", distance);
    v.field("useGraphicAlpha", graphicAlpha);
}

void Shadow::setEffectColor(Color c) {
    color = c;
    markGraphicDirty();
}

void Shadow::setEffectDistance(Vec2 d) {
    distance = d;
    markGraphicDirty();
}

void Shadow::setUseGraphicAlpha(bool on) {
    graphicAlpha = on;
    markGraphicDirty();
}

void Shadow::applyShadow(std::vector<UiVertex>& vertices, Color32 c, size_t start, size_t end,
                         float x, float y, bool useGraphicAlpha) {
    // One growth up front keeps the push_back calls below from reallocating the list they read
    // from.
    const size_t needed = vertices.size() + (end - start);
    if (vertices.capacity() < needed)
        vertices.reserve(needed);
    for (size_t i = start; i < end; ++i) {
        vertices.push_back(vertices[i]);
        UiVertex& s = vertices[i];
        s.position.x += x;
        s.position.y += y;
        // Scaling by the vertex's alpha rounds down: 128 * 128 / 255 gives 64.
        Color32 shade = c;
        if (useGraphicAlpha)
            shade.a = static_cast<uint8_t>(shade.a * s.color.a / 255);
        s.color = shade;
    }
}

void Shadow::modifyMesh(UiMesh& mesh) {
    const size_t n = mesh.vertices.size();
    const size_t triangles = mesh.indices.size();
    applyShadow(mesh.vertices, Color32::from(color), 0, n, distance.x, distance.y, graphicAlpha);
    // The old triangles now draw the shadows; the same triangles over the copies draw the
    // graphic on top.
    mesh.indices.reserve(triangles * 2);
    // With n = 4, triangle 0, 1, 2 gains the counterpart 4, 5, 6.
    for (size_t i = 0; i < triangles; ++i)
        mesh.indices.push_back(mesh.indices[i] + static_cast<uint32_t>(n));
}

}  // namespace gs
