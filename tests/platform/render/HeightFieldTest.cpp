/*
 * Checks which meshes are accepted as ground, a single upturned sheet without gaps, and that the
 * resulting height field gives the right bounds, slope and heights. Small grids are built in code
 * from a height function, then either questioned as they are or spoiled in one way and expected to
 * be refused. The last test loads the real terrain from the project's resources. A field is asked
 * for heights together with the mesh it was made from.
 */
#include "platform/data/Resources.h"
#include "platform/render/HeightField.h"
#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

using namespace gs;

namespace {

using Height = std::function<float(float, float)>;

// An n × n grid of square cells over [0, n·size]², two faces a cell wound up, with its
// corners shared between faces or given to each face apart (as the game's terrain has them).
Mesh grid(int n, float size, const Height& h, bool shared) {
    Mesh m;
    // Gives the index of a grid corner. With shared corners it is only computed: for n = 3, corner
    // (2, 1) is 1 × 4 + 2 = 6. Otherwise each call adds a new vertex.
    auto corner = [&](int x, int z) {
        const float px = static_cast<float>(x) * size, pz = static_cast<float>(z) * size;
        if (shared)
            return static_cast<uint32_t>(z * (n + 1) + x);
        m.positions.push_back({px, h(px, pz), pz});
        return static_cast<uint32_t>(m.positions.size() - 1);
    };
    // The vertices go in row by row with x running fastest, the order that the index formula
    // counts on.
    if (shared)
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x) {
                const float px = static_cast<float>(x) * size, pz = static_cast<float>(z) * size;
                m.positions.push_back({px, h(px, pz), pz});
            }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Seen from above, (x, z) → (x, z + 1) → (x + 1, z + 1) turns the face up.
            for (auto [a, b, c] :
                 {std::tuple{std::pair{x, z}, std::pair{x, z + 1}, std::pair{x + 1, z + 1}},
                  std::tuple{std::pair{x, z}, std::pair{x + 1, z + 1}, std::pair{x + 1, z}}}) {
                // The three calls run in this order, so with separate corners the index list is
                // simply 0, 1, 2, 3 and so on. The spoiled cases below rely on this to pick out
                // faces.
                const uint32_t i = corner(a.first, a.second), j = corner(b.first, b.second),
                               k = corner(c.first, c.second);
                m.indices.insert(m.indices.end(), {i, j, k});
            }
        }
    return m;
}

// A tilted plane, so heights inside a face are exact too: it rises 0.5 per unit of x and falls
// 0.25 per unit of z.
float slopeHeight(float x, float z) {
    return 2 + 0.5f * x - 0.25f * z;
}

TEST(HeightFieldTest, AnUnbrokenUpturnedSheetIsGroundAndAnswersItsHeights) {
    for (bool shared : {true, false}) {
        const Mesh m = grid(4, 10, slopeHeight, shared);
        const auto field = HeightField::of(m);
        ASSERT_TRUE(field) << "shared corners: " << shared;
        EXPECT_EQ(field->low(), (Vec2{0, 0}));
        EXPECT_EQ(field->high(), (Vec2{40, 40}));
        // The lowest corner is 2 - 0.25 × 40 = -8, the highest 2 + 0.5 × 40 = 22.
        EXPECT_FLOAT_EQ(field->minHeight(), slopeHeight(0, 40));
        EXPECT_FLOAT_EQ(field->maxHeight(), slopeHeight(40, 0));
        EXPECT_NEAR(field->maxSlope(), std::sqrt(0.5f * 0.5f + 0.25f * 0.25f), 1e-5);
        for (auto [x, z] : {std::pair{0.0f, 0.0f}, {13.3f, 27.1f}, {40.0f, 40.0f}, {20, 5}})
            EXPECT_NEAR(*field->heightAt(m, x, z), slopeHeight(x, z), 1e-4) << x << ", " << z;
        // Just outside the sheet there is no height at all, rather than that of the nearest edge.
        EXPECT_FALSE(field->heightAt(m, -0.1f, 5));
        EXPECT_FALSE(field->heightAt(m, 5, 40.1f));
    }
}

TEST(HeightFieldTest, AnythingTheGroundCouldBeSeenThroughOrUnderIsNotGround) {
    const Height flat = [](float, float) { return 0.0f; };
    // Each change spoils a flat grid with separate corners. Indices 0 to 2 are the first face, 3
    // to 5 the second and 9 to 11 the fourth.
    const std::pair<const char*, std::function<void(Mesh&)>> cases[] = {
        {"a face turned down", [](Mesh& m) { std::swap(m.indices[4], m.indices[5]); }},
        {"a face standing on its edge",
         [](Mesh& m) {
             // The second corner now stands straight above the first, so seen from above the face
             // has no area.
             m.positions[m.indices[1]] = m.positions[m.indices[0]] + Vec3{0, 5, 0};
         }},
        {"a hole", [](Mesh& m) { m.indices.erase(m.indices.begin() + 9, m.indices.begin() + 12); }},
        {"a crack between faces whose corners do not meet",
         [](Mesh& m) { m.positions[m.indices[2]].x += 0.01f; }},
        {"a second sheet over the first",
         [](Mesh& m) {
             // The counts are taken first because both lists grow while they are being copied.
             const size_t n = m.positions.size(), k = m.indices.size();
             for (size_t i = 0; i < n; ++i)
                 m.positions.push_back(m.positions[i] + Vec3{0, 3, 0});
             for (size_t i = 0; i < k; ++i)
                 m.indices.push_back(m.indices[i] + static_cast<uint32_t>(n));
         }},
        {"a corner that does not exist", [](Mesh& m) { m.indices[7] = 100000; }},
        {"a corner that is not a number", [](Mesh& m) { m.positions[3].y = NAN; }},
        {"no faces", [](Mesh& m) { m.indices.clear(); }},
    };
    for (const auto& [what, spoil] : cases) {
        Mesh m = grid(3, 10, flat, false);
        // The same grid passes before it is spoiled, so the refusal can only come from the change.
        ASSERT_TRUE(HeightField::of(m));
        spoil(m);
        EXPECT_FALSE(HeightField::of(m)) << what;
    }

    // A T-joint: the left cell's faces meet the right cell's long edge at its middle, so the
    // edge is used once on one side and in two halves on the other.
    Mesh t;
    t.positions = {{0, 0, 0},  {0, 0, 10}, {10, 0, 10}, {10, 0, 0},
                   {10, 0, 5}, {20, 0, 0}, {20, 0, 10}};
    // The left cell uses the edges 2 to 4 and 4 to 3, the right one the whole edge 3 to 2. Nothing
    // is open in this flat layout, yet the edges do not pair up.
    t.indices = {0, 1, 4, 1, 2, 4, 0, 4, 3, 3, 2, 6, 3, 6, 5};
    EXPECT_FALSE(HeightField::of(t)) << "a T-joint";
}

TEST(HeightFieldTest, TheGamesTerrainIsGround) {
    Resources::setRoot(GS_PROJECT_SOURCE_DIR "/resources");
    const auto terrain = Mesh::load("Models/Terrain");
    // Put back before the assertions, since a failed one leaves the test at once and later tests
    // would inherit this root.
    Resources::setRoot({});
    ASSERT_TRUE(terrain);
    // Loading the mesh has already worked out its height field.
    ASSERT_TRUE(terrain->heightField);
    EXPECT_EQ(terrain->heightField->low(), (Vec2{-12000, -12000}));
    EXPECT_EQ(terrain->heightField->high(), (Vec2{12000, 12000}));
    EXPECT_TRUE(terrain->heightField->heightAt(*terrain, 0, 0));
}

}  // namespace
