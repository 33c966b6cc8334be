#pragma once

#include "platform/core/Math.h"
#include "platform/data/LoadResult.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

class HeightField;

// A vertex colour as it is drawn, a byte a channel (0-255 for 0-1). Held so rather than as
// four floats because a mesh's colours are only ever drawn, and the terrain has one for each
// of its 23 000 corners.
struct VertexColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;

    // Each channel clamped to 0-1 and rounded to the nearest byte.
    static VertexColor of(const Color& c);
    bool operator==(const VertexColor&) const = default;
};

// Triangle geometry in an object's local space. A mesh resource is resources/<path>.json:
// {"positions": [x, y, z, ...], "normals": [...], "uvs": [u, v, ...], "colors": [r, g, b, a, ...],
// "indices": [...]}; normals, uvs and colors are optional (normals are then averaged from the
// faces where the mesh is drawn). Vertex colours tint the material's colour, so one low-poly model
// can carry its markings without a texture.
class Mesh {
public:
    static constexpr std::string_view assetKind = "mesh";

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<VertexColor> colors;
    std::vector<uint32_t> indices;
    // Set for a file that gives no normals: the mesh then holds none, and where it is drawn
    // its faces' smooth normals stand in for them. They are worked out for each upload rather
    // than kept beside the file's data, which nothing else reads.
    bool normalsFromFaces = false;
    // Set when the mesh is read, if it is ground (see HeightField); code that changes the
    // lists afterwards must set it again or clear it.
    std::shared_ptr<const HeightField> heightField;

    static std::shared_ptr<Mesh> load(const std::string& path);
    static LoadResult<Mesh> fromJson(const nlohmann::json& json);

    size_t triangleCount() const { return indices.size() / 3; }
    // Smooth normals: each vertex gets the area-weighted mean of its faces' normals.
    std::vector<Vec3> smoothNormals() const;
    void recalculateNormals() { normals = smoothNormals(); }
    // Corners of the local bounding box; both zero for an empty mesh.
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
};

}  // namespace gs
