/*
 * Decides whether a mesh is a single ground sheet and answers height queries over it. The build
 * step runs cheap index checks first, then finds the bounds, tests every face, matches edges
 * between faces, and finally sorts the faces into a grid; the first failed test ends it with null.
 * A look-up finds the cell under a point and tests just the faces listed there. The result stores
 * face numbers and no corner positions, so look-ups need the same mesh with its positions and
 * indices unchanged.
 */
#include "platform/render/HeightField.h"

#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace gs {

namespace {

using Corner = std::array<uint32_t, 3>;

// Comparing bits means no tolerance at all: even 0.0 and -0.0 count as different corners, so faces
// that differ in this way do not share an edge.
Corner bitsOf(Vec3 p) {
    Corner c;
    std::memcpy(c.data(), &p.x, 4);
    std::memcpy(c.data() + 1, &p.y, 4);
    std::memcpy(c.data() + 2, &p.z, 4);
    return c;
}

// An edge by its two corner positions, bit for bit, the lesser first.
struct EdgeKey {
    Corner a, b;
    bool operator==(const EdgeKey&) const = default;
};

struct EdgeHash {
    size_t operator()(const EdgeKey& k) const {
        // Both corners go into one running value, so the order set by the key matters. Colliding
        // hashes cost time but not correctness, as the map still compares whole keys.
        uint64_t h = 1469598103934665603ull;
        for (uint32_t v : k.a)
            h = (h ^ v) * 1099511628211ull;
        for (uint32_t v : k.b)
            h = (h ^ v) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

// How often an edge is used along each of its two directions.
struct EdgeUse {
    int forward = 0, backward = 0;
};

}  // namespace

std::shared_ptr<const HeightField> HeightField::of(const Mesh& mesh) {
    const std::vector<Vec3>& p = mesh.positions;
    const std::vector<uint32_t>& idx = mesh.indices;
    if (idx.empty() || idx.size() % 3 != 0)
        return nullptr;
    // Every index is checked before the loops below use it to read a position.
    for (uint32_t i : idx)
        if (i >= p.size())
            return nullptr;

    // The constructor is private, so std::make_shared could not call it.
    auto field = std::shared_ptr<HeightField>(new HeightField());
    HeightField& f = *field;
    f.lo = {INFINITY, INFINITY};
    f.hi = {-INFINITY, -INFINITY};
    f.bottom = INFINITY;
    f.top = -INFINITY;
    for (uint32_t i : idx) {
        const Vec3 v = p[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return nullptr;
        // The y of these 2D corners holds the mesh's z. Vertices that no index names do not widen
        // the rectangle.
        f.lo = {std::min(f.lo.x, v.x), std::min(f.lo.y, v.z)};
        f.hi = {std::max(f.hi.x, v.x), std::max(f.hi.y, v.z)};
        f.bottom = std::min(f.bottom, v.y);
        f.top = std::max(f.top, v.y);
    }
    if (!(f.lo.x < f.hi.x && f.lo.y < f.hi.y))
        return nullptr;

    std::unordered_map<EdgeKey, EdgeUse, EdgeHash> edges;
    edges.reserve(idx.size());
    double area = 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
        const Vec3 a = p[idx[t]], b = p[idx[t + 1]], c = p[idx[t + 2]];
        // The order of the corners sets the sign of n.y: swapping two of them turns the face
        // downward and the mesh is refused.
        const Vec3 n = cross(b - a, c - a);
        // Up, as the renderer lights and culls it, and not on its edge seen from above.
        if (!(n.y > 0))
            return nullptr;
        // n.y is twice the face's area seen from above, and the horizontal part of n over n.y is
        // its rise over run: n = (3, 1, 4) gives a slope of 5.
        area += 0.5 * static_cast<double>(n.y);
        f.slope = std::max(f.slope, std::sqrt(n.x * n.x + n.z * n.z) / n.y);
        const Vec3 corners[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            const Corner from = bitsOf(corners[k]), to = bitsOf(corners[(k + 1) % 3]);
            if (from == to)
                return nullptr;
            const bool forward = from < to;
            // Neighbours wound the same way run along their shared edge in opposite directions. In
            // a square of two faces the diagonal counts 1 and 1, each outer edge 1 and 0.
            EdgeUse& use = edges[forward ? EdgeKey{from, to} : EdgeKey{to, from}];
            ++(forward ? use.forward : use.backward);
        }
    }
    const double rect =
        (static_cast<double>(f.hi.x) - f.lo.x) * (static_cast<double>(f.hi.y) - f.lo.y);
    // Overlaps or holes that the edge counts miss show up here. The tolerance covers rounding: a
    // 100 by 100 rectangle may be off by 0.1.
    if (std::abs(area - rect) > rect * 1e-5)
        return nullptr;
    // Exact comparison works because the bounds were copied from these same coordinates.
    auto onBorder = [&f](const Corner& c) {
        float x, z;
        std::memcpy(&x, &c[0], 4);
        std::memcpy(&z, &c[2], 4);
        return std::array<bool, 4>{x == f.lo.x, x == f.hi.x, z == f.lo.y, z == f.hi.y};
    };
    for (const auto& [key, use] : edges) {
        if (use.forward == 1 && use.backward == 1)
            continue;
        if (use.forward + use.backward != 1)
            return nullptr;
        // One face only: it must run along a side of the rectangle.
        const auto s = onBorder(key.a), e = onBorder(key.b);
        // Both ends must share one side; an edge cutting a corner from the left side to the lower
        // one is refused.
        if (!((s[0] && e[0]) || (s[1] && e[1]) || (s[2] && e[2]) || (s[3] && e[3])))
            return nullptr;
    }

    // Each face goes into every cell its box from above touches.
    const size_t faceCount = idx.size() / 3;
    // Aims at about two faces per cell: 200 faces give a 10 by 10 grid. Beyond 64 per side, cells
    // hold more faces instead.
    f.cells = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(faceCount) / 2)), 1, 64);
    const int n = f.cells;
    f.cellStart.assign(static_cast<size_t>(n) * n + 1, 0);
    auto forEachCell = [&](size_t t, auto&& fn) {
        const Vec3 a = p[idx[t]], b = p[idx[t + 1]], c = p[idx[t + 2]];
        const int x0 = f.cellOf(std::min({a.x, b.x, c.x}), f.lo.x, f.hi.x);
        const int x1 = f.cellOf(std::max({a.x, b.x, c.x}), f.lo.x, f.hi.x);
        const int z0 = f.cellOf(std::min({a.z, b.z, c.z}), f.lo.y, f.hi.y);
        const int z1 = f.cellOf(std::max({a.z, b.z, c.z}), f.lo.y, f.hi.y);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                fn(static_cast<size_t>(z) * n + x);
    };
    // Counts go one slot late so that the running sum turns them into starts: counts 2, 0, 3 are
    // stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
    for (size_t t = 0; t < idx.size(); t += 3)
        forEachCell(t, [&](size_t cell) { ++f.cellStart[cell + 1]; });
    for (size_t c = 1; c < f.cellStart.size(); ++c)
        f.cellStart[c] += f.cellStart[c - 1];
    f.faces.resize(f.cellStart.back());
    // A copy serves as the write positions, since cellStart itself must keep the starts.
    std::vector<uint32_t> fill(f.cellStart.begin(), f.cellStart.end() - 1);
    for (size_t t = 0; t < idx.size(); t += 3)
        forEachCell(t, [&](size_t cell) { f.faces[fill[cell]++] = static_cast<uint32_t>(t); });
    return field;
}

int HeightField::cellOf(float v, float from, float to) const {
    const float at = (v - from) / (to - from) * static_cast<float>(cells);
    // The far border would land one past the last cell: with 4 cells over 0 to 10, v = 10 gives 4
    // and is clamped to 3.
    return std::clamp(static_cast<int>(std::floor(at)), 0, cells - 1);
}

std::optional<float> HeightField::heightAt(const Mesh& mesh, float x, float z) const {
    // Written as a negated test so that a NaN coordinate also yields nothing.
    if (!(x >= lo.x && x <= hi.x && z >= lo.y && z <= hi.y))
        return std::nullopt;
    const size_t cell = static_cast<size_t>(cellOf(z, lo.y, hi.y)) * cells + cellOf(x, lo.x, hi.x);
    std::optional<float> best;
    for (uint32_t k = cellStart[cell]; k < cellStart[cell + 1]; ++k) {
        const uint32_t t = faces[k];
        const Vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                   c = mesh.positions[mesh.indices[t + 2]];
        // Barycentric weights in the x-z plane, each face wound the same way seen from above.
        const double d = (static_cast<double>(b.z) - a.z) * (c.x - a.x) -
                         (static_cast<double>(b.x) - a.x) * (c.z - a.z);
        if (d == 0)
            continue;
        // Each weight is 1 at its own corner and 0 on the opposite edge. With x-z corners a (0,
        // 0), b (0, 1), c (1, 0), the point (0.25, 0.5) gets wb 0.5, wc 0.25 and wa 0.25.
        const double wb = ((static_cast<double>(z) - a.z) * (c.x - a.x) -
                           (static_cast<double>(x) - a.x) * (c.z - a.z)) /
                          d;
        const double wc = ((static_cast<double>(b.z) - a.z) * (x - a.x) -
                           (static_cast<double>(b.x) - a.x) * (z - a.z)) /
                          d;
        const double wa = 1 - wb - wc;
        // Without the slack, rounding could put a point on a shared edge just outside both faces.
        constexpr double kSlack = 1e-6;
        if (wa < -kSlack || wb < -kSlack || wc < -kSlack)
            continue;
        const float h = static_cast<float>(wa * a.y + wb * b.y + wc * c.y);
        // On an edge both faces answer; the higher one errs on the safe side.
        best = best ? std::max(*best, h) : h;
    }
    return best;
}

}  // namespace gs
