#pragma once

// GPU copies of the meshes drawn, keyed by the mesh they copy. Meshes made by code can change
// and a freed mesh can be followed by another at the same address, so each entry remembers a
// fingerprint of its source and is uploaded again when that changes; entries not drawn for a
// while are freed.

#include "platform/render/gl/GlApi.h"

#include <cstdint>
#include <unordered_map>

namespace gs {

class Mesh;

struct GlMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT, as the vertex count allows.
    GLenum indexType = GL_UNSIGNED_INT;
    // The size of one vertex in the buffer, which holds only the streams the mesh needs.
    GLsizei vertexBytes = 0;
    // Every corner belongs to faces of one slope, so the face normals written into the
    // corners serve flat shading as they are.
    bool faceNormalsPerCorner = true;
};

class GlMeshCache {
public:
    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // Vertex streams: position (location 0), normal (1, packed 10-bit fractions), uv (2, left
    // out when the mesh has none), colour (3, normalised bytes), the normal of the corner's face
    // (11, packed, read from the normal's word when they are the same).
    const GlMesh& get(const Mesh& mesh, int64_t frame);
    void collect(int64_t frame, int64_t idleFrames);
    size_t size() const { return entries.size(); }

private:
    struct Entry {
        GlMesh mesh;
        uint64_t fingerprint = 0;
        int64_t lastUsed = 0;
    };
    std::unordered_map<const Mesh*, Entry> entries;
};

}  // namespace gs
