#include "platform/render/gl/GlMeshCache.h"

#include "platform/render/Mesh.h"
#include "platform/render/gl/GlShaders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace gs {

namespace {

uint64_t fingerprintOf(const Mesh& m) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    auto mixFloat = [&mix](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        mix(bits);
    };
    mix(m.positions.size());
    mix(m.indices.size());
    mix(m.normals.size());
    mix(m.uvs.size());
    mix(m.colors.size());
    mix(m.normalsFromFaces);
    mix(reinterpret_cast<uintptr_t>(m.positions.data()));
    const size_t n = m.positions.size();
    for (size_t i = 0; n > 0 && i < 16; ++i) {
        const Vec3& p = m.positions[(n - 1) * i / 15];
        mixFloat(p.x);
        mixFloat(p.y);
        mixFloat(p.z);
    }
    const size_t k = m.indices.size();
    for (size_t i = 0; k > 0 && i < 16; ++i)
        mix(m.indices[(k - 1) * i / 15]);
    return h;
}

// Where each stream sits in a vertex. Normals go as three signed 10-bit fractions in one
// word, which the shaders read as the vec3 they were: the light they give moves by at most one
// level of a colour channel. A stream the mesh does not need takes no bytes: without uvs the
// shaders read the attribute's constant (0, 0), the zeros a uv stream would hold, and where
// every corner's normal packs to its face's (a mesh of unshared corners with normals from its
// faces, such as the terrain), the face normal reads the normal's word.
struct VertexLayout {
    size_t position = 0, normal = 12, color = 16, uv = 0, faceNormal = 0, stride = 20;
    bool hasUv = false, faceNormalIsNormal = false;
};

uint32_t packNormal(Vec3 v) {
    auto q = [](float f) {
        // Not a number packs as zero.
        const float c = f == f ? std::clamp(f, -1.0f, 1.0f) * 511.0f : 0.0f;
        return static_cast<uint32_t>(static_cast<int32_t>(std::lround(c))) & 0x3ffu;
    };
    return q(v.x) | (q(v.y) << 10) | (q(v.z) << 20);
}

void upload(GlMesh& g, const Mesh& m) {
    std::vector<Vec3> smooth;
    if (m.normals.empty() && m.normalsFromFaces)
        smooth = m.smoothNormals();
    const std::vector<Vec3>& normals = smooth.empty() ? m.normals : smooth;
    const size_t vertexCount = m.positions.size();
    auto normalOf = [&normals](size_t i) { return i < normals.size() ? normals[i] : Vec3::up(); };

    // Indices past the vertices would read outside the buffer on the GPU.
    std::vector<uint32_t> indices;
    indices.reserve(m.indices.size());
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        if (m.indices[t] < vertexCount && m.indices[t + 1] < vertexCount &&
            m.indices[t + 2] < vertexCount)
            indices.insert(indices.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});

    // Each face's normal into its corners, the way the mesh works out its own normals; a
    // corner two faces of different slopes share cannot hold both. A corner of no face with
    // area keeps zero.
    std::vector<Vec3> faceNormals(vertexCount);
    std::vector<bool> assigned(vertexCount);
    g.faceNormalsPerCorner = true;
    for (size_t t = 0; t < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        const Vec3 area = cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        const float length = area.length();
        // A face without area draws nothing and has no slope.
        if (length == 0)
            continue;
        const Vec3 n = area / length;
        for (uint32_t i : {a, b, c}) {
            if (assigned[i]) {
                if (dot(faceNormals[i], n) < 0.9999f)
                    g.faceNormalsPerCorner = false;
                continue;
            }
            faceNormals[i] = n;
            assigned[i] = true;
        }
    }
    std::vector<bool>().swap(assigned);

    VertexLayout layout;
    layout.hasUv = !m.uvs.empty();
    layout.faceNormalIsNormal = true;
    for (size_t i = 0; i < vertexCount && layout.faceNormalIsNormal; ++i)
        layout.faceNormalIsNormal = packNormal(faceNormals[i]) == packNormal(normalOf(i));
    if (layout.hasUv) {
        layout.uv = layout.stride;
        layout.stride += 8;
    }
    layout.faceNormal = layout.normal;
    if (!layout.faceNormalIsNormal) {
        layout.faceNormal = layout.stride;
        layout.stride += 4;
    }

    std::vector<uint8_t> vertices(vertexCount * layout.stride);
    for (size_t i = 0; i < vertexCount; ++i) {
        uint8_t* v = vertices.data() + i * layout.stride;
        const Vec3 p = m.positions[i];
        const float position[3] = {p.x, p.y, p.z};
        std::memcpy(v + layout.position, position, sizeof position);
        const uint32_t normal = packNormal(normalOf(i));
        std::memcpy(v + layout.normal, &normal, 4);
        const VertexColor c = i < m.colors.size() ? m.colors[i] : VertexColor{};
        const uint8_t color[4] = {c.r, c.g, c.b, c.a};
        std::memcpy(v + layout.color, color, sizeof color);
        if (layout.hasUv) {
            const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
            const float f[2] = {uv.x, uv.y};
            std::memcpy(v + layout.uv, f, sizeof f);
        }
        if (!layout.faceNormalIsNormal) {
            const uint32_t face = packNormal(faceNormals[i]);
            std::memcpy(v + layout.faceNormal, &face, 4);
        }
    }
    std::vector<Vec3>().swap(faceNormals);
    std::vector<Vec3>().swap(smooth);

    if (!g.vertexArray) {
        glGenVertexArrays(1, &g.vertexArray);
        glGenBuffers(1, &g.vertexBuffer);
        glGenBuffers(1, &g.indexBuffer);
    }
    glBindVertexArray(g.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
    // Two bytes an index wherever they can count the vertices, as they can for every mesh
    // of the game.
    if (vertexCount <= 0x10000) {
        const std::vector<uint16_t> shortIndices(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shortIndices.size() * 2),
                     shortIndices.data(), GL_STATIC_DRAW);
        g.indexType = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                     indices.data(), GL_STATIC_DRAW);
        g.indexType = GL_UNSIGNED_INT;
    }
    const auto stride = static_cast<GLsizei>(layout.stride);
    auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(layout.position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride, at(layout.normal));
    // An upload again into the same vertex array may come with another layout.
    if (layout.hasUv) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(layout.uv));
    } else {
        glDisableVertexAttribArray(2);
    }
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(layout.color));
    glEnableVertexAttribArray(shaders::kFaceNormalLocation);
    glVertexAttribPointer(shaders::kFaceNormalLocation, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride,
                          at(layout.faceNormal));
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(indices.size());
    g.vertexBytes = stride;
}

void release(GlMesh& g) {
    glDeleteBuffers(1, &g.vertexBuffer);
    glDeleteBuffers(1, &g.indexBuffer);
    glDeleteVertexArrays(1, &g.vertexArray);
    // Zeroed names make a later upload create new objects.
    g = {};
}

}  // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& kv : entries)
        release(kv.second.mesh);
}

const GlMesh& GlMeshCache::get(const Mesh& mesh, int64_t frame) {
    const uint64_t fp = fingerprintOf(mesh);
    // A new entry starts with no vertex array, which forces the upload below. The returned
    // reference survives later insertions and ends when collect() erases the entry.
    Entry& e = entries[&mesh];
    if (!e.mesh.vertexArray || e.fingerprint != fp) {
        upload(e.mesh, mesh);
        e.fingerprint = fp;
    }
    e.lastUsed = frame;
    return e.mesh;
}

void GlMeshCache::collect(int64_t frame, int64_t idleFrames) {
    for (auto it = entries.begin(); it != entries.end();) {
        // With 300 idle frames at frame 600, a mesh last used at 300 stays and one from 299 goes.
        if (frame - it->second.lastUsed <= idleFrames) {
            ++it;
            continue;
        }
        release(it->second.mesh);
        it = entries.erase(it);
    }
}

}  // namespace gs
