/*
 * Builds indexed triangle geometry and converts it to and from a flat stream with three vertices
 * per triangle.
 */
#include "platform/ui/UiMesh.h"

#include <algorithm>
#include <cmath>

namespace gs {

Color32 Color32::from(Color c) {
    auto channel = [](float v) {
        // Clamping comes first because a value outside 0 to 255 would wrap in uint8_t; 0.5 becomes
        // 127.5 and rounds to 128.
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

void UiMesh::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void UiMesh::addQuad(const UiVertex& ll, const UiVertex& ul, const UiVertex& ur,
                     const UiVertex& lr) {
    // Taken before the pushes, so a second quad starts at 4 and gets triangles 4, 5, 6 and 6, 7,
    // 4.
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back(ll);
    vertices.push_back(ul);
    vertices.push_back(ur);
    vertices.push_back(lr);
    addTriangle(base, base + 1, base + 2);
    addTriangle(base + 2, base + 3, base);
}

// Shared corners are repeated: a quad's 4 vertices become 6.
void UiMesh::toTriangleStream(std::vector<UiVertex>& out) const {
    out.clear();
    out.reserve(indices.size());
    for (uint32_t i : indices)
        out.push_back(vertices[i]);
}

void UiMesh::setTriangleStream(const std::vector<UiVertex>& stream) {
    vertices.assign(stream.begin(), stream.end());
    indices.resize(stream.size());
    for (size_t i = 0; i < stream.size(); ++i)
        indices[i] = static_cast<uint32_t>(i);
}

}  // namespace gs
