/*
 * Builds meshes from JSON and derives normals and bounds from their vertices. Loading passes the
 * parsed file to fromJson, which reads flat number lists, checks them against each other and
 * regroups them into vectors. Normals are computed last, since they need both the positions and
 * the checked indices.
 */
#include "platform/render/Mesh.h"

#include "platform/data/JsonAsset.h"

namespace gs {

namespace {

// Reads an optional list of numbers. A missing key gives an empty list, while nullopt means
// failure with the reason in `err`, so callers must test the optional and not the list's length.
std::optional<std::vector<float>> floats(const nlohmann::json& json, const char* key, size_t group,
                                         std::string& err) {
    if (!json.contains(key))
        return std::vector<float>{};
    const auto& a = json[key];
    // With a group of 3, a list of 7 numbers leaves one over and is rejected.
    if (!a.is_array() || a.size() % group != 0) {
        err = std::string("'") + key + "' is not a list of " + std::to_string(group) +
              "-number groups";
        return std::nullopt;
    }
    std::vector<float> out;
    out.reserve(a.size());
    for (const auto& n : a) {
        if (!n.is_number()) {
            err = std::string("'") + key + "' holds a value that is not a number";
            return std::nullopt;
        }
        out.push_back(n.get<float>());
    }
    return out;
}

}  // namespace

LoadResult<Mesh> Mesh::fromJson(const nlohmann::json& json) {
    if (!json.is_object())
        return LoadFailure{"expected an object"};
    std::string err;
    auto pos = floats(json, "positions", 3, err);
    if (!pos)
        return LoadFailure{err};
    auto nrm = floats(json, "normals", 3, err);
    if (!nrm)
        return LoadFailure{err};
    auto uv = floats(json, "uvs", 2, err);
    if (!uv)
        return LoadFailure{err};
    auto rgba = floats(json, "colors", 4, err);
    if (!rgba)
        return LoadFailure{err};
    Mesh m;
    // Nine numbers make three vertices. Every other attribute must match this count or be empty,
    // so one index can address all the lists.
    const size_t count = pos->size() / 3;
    for (size_t i = 0; i < count; ++i)
        m.positions.push_back({(*pos)[i * 3], (*pos)[i * 3 + 1], (*pos)[i * 3 + 2]});
    if (!nrm->empty() && nrm->size() / 3 != count)
        return LoadFailure{"'normals' and 'positions' differ in count"};
    for (size_t i = 0; i < nrm->size() / 3; ++i)
        m.normals.push_back({(*nrm)[i * 3], (*nrm)[i * 3 + 1], (*nrm)[i * 3 + 2]});
    if (!uv->empty() && uv->size() / 2 != count)
        return LoadFailure{"'uvs' and 'positions' differ in count"};
    for (size_t i = 0; i < uv->size() / 2; ++i)
        m.uvs.push_back({(*uv)[i * 2], (*uv)[i * 2 + 1]});
    if (!rgba->empty() && rgba->size() / 4 != count)
        return LoadFailure{"'colors' and 'positions' differ in count"};
    for (size_t i = 0; i < rgba->size() / 4; ++i)
        m.colors.push_back(
            {(*rgba)[i * 4], (*rgba)[i * 4 + 1], (*rgba)[i * 4 + 2], (*rgba)[i * 4 + 3]});

    if (!json.contains("indices") || !json["indices"].is_array() || json["indices"].size() % 3 != 0)
        return LoadFailure{"'indices' is not a list of triangles"};
    for (const auto& n : json["indices"]) {
        // Only whole, non-negative numbers pass, and each must be below the vertex count: with
        // three vertices, 2 is valid and 3 fails. This keeps the lookups in recalculateNormals
        // inside the list.
        if (!n.is_number_unsigned() || n.get<uint64_t>() >= count)
            return LoadFailure{"'indices' names a vertex that does not exist"};
        m.indices.push_back(n.get<uint32_t>());
    }
    if (m.normals.empty())
        m.recalculateNormals();
    return m;
}

std::shared_ptr<Mesh> Mesh::load(const std::string& path) {
    return loadJsonAsset<Mesh>(path, "mesh", &Mesh::fromJson);
}

void Mesh::recalculateNormals() {
    normals.assign(positions.size(), Vec3{});
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Left-handed: clockwise triangles seen from the front face the viewer.
        Vec3 n = cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The cross product is left unnormalised, so its length is twice the triangle's area and
        // larger faces pull the shared normal further.
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals)
        n = n.normalized();
}

Vec3 Mesh::boundsMin() const {
    if (positions.empty())
        return {};
    // Starting from a real vertex and not from zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vec3 lo = positions.front();
    for (const Vec3& p : positions)
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    return lo;
}

Vec3 Mesh::boundsMax() const {
    if (positions.empty())
        return {};
    Vec3 hi = positions.front();
    for (const Vec3& p : positions)
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    return hi;
}

}  // namespace gs
