#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <vector>

namespace gs {

// A colour as the vertex stream carries it: 8 bits a channel.
struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color32&) const = default;
    static Color32 from(Color c);
};

struct UiVertex {
    Vec3 position;  // in the graphic's own space, pixels from its pivot
    Color32 color;
    Vec2 uv;
};

// The geometry a graphic draws: vertices and triangles by index. Clearing keeps the
// storage, so a graphic that rebuilds every frame stops allocating once warm.
class UiMesh {
public:
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;

    void clear() {
        vertices.clear();
        indices.clear();
    }
    size_t vertexCount() const { return vertices.size(); }
    size_t triangleCount() const { return indices.size() / 3; }

    void addVertex(const UiVertex& v) { vertices.push_back(v); }
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Four corners in order lower-left, upper-left, upper-right, lower-right.
    void addQuad(const UiVertex& ll, const UiVertex& ul, const UiVertex& ur, const UiVertex& lr);

    // Every triangle's three vertices in turn, the form mesh effects rewrite.
    void toTriangleStream(std::vector<UiVertex>& out) const;
    // Replaces the geometry with a triangle stream.
    void setTriangleStream(const std::vector<UiVertex>& stream);
};

}  // namespace gs
