#include "platform/render/gl/GlMeshCache.h"

#include "platform/render/Mesh.h"
#include "platform/render/gl/GlShaders.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace gs {

namespace {

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
    float faceNormal[3];
};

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

void upload(GlMesh& g, const Mesh& m) {
    std::vector<Vec3> smooth;
    if (m.normals.empty() && m.normalsFromFaces)
        smooth = m.smoothNormals();
    const std::vector<Vec3>& normals = smooth.empty() ? m.normals : smooth;
    std::vector<MeshVertex> vertices(m.positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        MeshVertex& v = vertices[i];
        const Vec3 p = m.positions[i];
        const Vec3 n = i < normals.size() ? normals[i] : Vec3::up();
        const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
        const VertexColor c = i < m.colors.size() ? m.colors[i] : VertexColor{};
        v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}, {0, 0, 0}};
    }
    // Indices past the vertices would read outside the buffer on the GPU.
    std::vector<uint32_t> indices;
    indices.reserve(m.indices.size());
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        if (m.indices[t] < vertices.size() && m.indices[t + 1] < vertices.size() &&
            m.indices[t + 2] < vertices.size())
            indices.insert(indices.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});

    // Each face's normal into its corners, the way the mesh works out its own normals; a
    // corner two faces of different slopes share cannot hold both.
    std::vector<bool> assigned(vertices.size());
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
            float* f = vertices[i].faceNormal;
            if (assigned[i]) {
                if (dot(Vec3{f[0], f[1], f[2]}, n) < 0.9999f)
                    g.faceNormalsPerCorner = false;
                continue;
            }
            f[0] = n.x;
            f[1] = n.y;
            f[2] = n.z;
            assigned[i] = true;
        }
    }

    if (!g.vertexArray) {
        glGenVertexArrays(1, &g.vertexArray);
        glGenBuffers(1, &g.vertexBuffer);
        glGenBuffers(1, &g.indexBuffer);
    }
    glBindVertexArray(g.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(shaders::kFaceNormalLocation);
    glVertexAttribPointer(shaders::kFaceNormalLocation, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, faceNormal)));
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(indices.size());
}

void release(GlMesh& g) {
    glDeleteBuffers(1, &g.vertexBuffer);
    glDeleteBuffers(1, &g.indexBuffer);
    glDeleteVertexArrays(1, &g.vertexArray);
    g = {};
}

}  // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& kv : entries)
        release(kv.second.mesh);
}

const GlMesh& GlMeshCache::get(const Mesh& mesh, int64_t frame) {
    const uint64_t fp = fingerprintOf(mesh);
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
        if (frame - it->second.lastUsed <= idleFrames) {
            ++it;
            continue;
        }
        release(it->second.mesh);
        it = entries.erase(it);
    }
}

}  // namespace gs
