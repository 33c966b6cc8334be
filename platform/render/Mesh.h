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
// can carry its markings without a texture. The same mesh packed small is resources/<path>.mesh
// (see fromBinary), which a load takes before the JSON.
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
    // The packed form, all little-endian: "GSMESH1\n"; four u32, the vertex count V, the count
    // P of distinct positions, the index count I and the flags (1 normals, 2 uvs, 4 colours,
    // 8 indices listed); P positions of three f32; for each vertex the index of its position
    // (u16 when P <= 65536, else u32); then, as the flags say, V normals of three f32, V uvs of
    // two f32, V colours of four bytes, and I indices (u16 when V <= 65536, else u32). Without
    // listed indices the vertices are the triangles in order (I = V). A flat-shaded model
    // repeats each corner for every face that meets there, so its positions are kept once.
    static LoadResult<Mesh> fromBinary(std::string_view bytes);

    size_t triangleCount() const { return indices.size() / 3; }
    // Smooth normals: each vertex gets the area-weighted mean of its faces' normals.
    std::vector<Vec3> smoothNormals() const;
    void recalculateNormals() { normals = smoothNormals(); }
    // Corners of the local bounding box; both zero for an empty mesh.
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
};

}  // namespace gs
