/*
 * Checks that Layers answers name lookups, pair tests and masks from whichever settings were
 * loaded last. That table is shared by the whole process, so the fixture loads the project's
 * settings before and after each test, and a test that loads others leaves nothing behind. Tests
 * of other settings write a small JSON file into a temporary folder, load it and query the result.
 */
#include "platform/core/Log.h"
#include "platform/physics/Layers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace gs;

namespace {

class LayersTest : public testing::Test {
protected:
    // A failed load here is fatal, so the test body is skipped instead of running against the
    // wrong table.
    void SetUp() override { ASSERT_TRUE(Layers::load(Layers::settingsFile())); }
    void TearDown() override {
        Layers::load(Layers::settingsFile());
        // Removing a folder that was never created is not an error, so tests that don't call
        // write() need no special case.
        std::filesystem::remove_all(folder);
    }

    // Each call overwrites the same file. The stream is a temporary, so the text is flushed and
    // closed before the path is returned for loading.
    std::filesystem::path write(const std::string& text) {
        std::filesystem::create_directories(folder);
        auto file = folder / "layers.json";
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Built anew for each test; the test name in it keeps tests running in parallel processes out
    // of each other's folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("gunsight-layers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(LayersTest, ProjectLayersNameTheCombatLayers) {
    for (const char* name : {"Default", "UI", "Player", "Enemy", "RaycastEnemy", "EnemyHit",
                             "EnemyMissile", "EnemyBullet", "PlayerBullet", "Ground"}) {
        int layer = Layers::nameToLayer(name);
        ASSERT_GE(layer, 0) << name;
        EXPECT_EQ(Layers::layerToName(layer), name);
    }
    EXPECT_EQ(Layers::nameToLayer("Default"), 0) << "new objects start on it";
    EXPECT_EQ(Layers::nameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(Layers::nameToLayer(""), -1) << "unnamed layers are not found by an empty name";
    // 31 is the highest layer a 32-bit mask can hold and has no name here; 32 and -1 lie outside
    // the range. All three give an empty name.
    EXPECT_EQ(Layers::layerToName(31), "");
    EXPECT_EQ(Layers::layerToName(32), "");
    EXPECT_EQ(Layers::layerToName(-1), "");
}

TEST_F(LayersTest, CollisionMatrixIsSymmetricAndKeepsTheCombatPairs) {
    struct Pair {
        const char* a;
        const char* b;
        bool touch;
    };
    const Pair pairs[] = {
        {"PlayerBullet", "EnemyHit", true},       // bullets damage hit zones
        {"EnemyBullet", "Player", true},          // and the player
        {"EnemyMissile", "Player", true},         // missiles meet the aircraft
        {"Player", "Ground", true},               // a crash
        {"Enemy", "Ground", true},                // a shot-down enemy hits the ground
        {"PlayerBullet", "RaycastEnemy", false},  // sight boxes are for the sight ray only
        {"Player", "RaycastEnemy", false},
        {"PlayerBullet", "Ground", false},  // bullets aimed at ground targets reach them
        {"PlayerBullet", "Player", false},
        {"EnemyBullet", "Enemy", false},
        {"UI", "Default", false},
    };
    for (const Pair& p : pairs) {
        int a = Layers::nameToLayer(p.a);
        int b = Layers::nameToLayer(p.b);
        EXPECT_EQ(Layers::collides(a, b), p.touch) << p.a << " / " << p.b;
        EXPECT_EQ(Layers::collides(b, a), p.touch) << p.b << " / " << p.a;
        // Row a of the matrix holds layer b as bit b, so the mask must agree with collides(). The
        // shift needs b to be a known layer, not -1.
        EXPECT_EQ(((Layers::collisionMask(a) >> b) & 1u) != 0, p.touch) << p.a << " / " << p.b;
    }
    EXPECT_EQ(Layers::collisionMask(Layers::nameToLayer("RaycastEnemy")), 0u);
    // An index past 31 touches nothing; it must not wrap round to layer 8.
    EXPECT_FALSE(Layers::collides(0, 40));
}

TEST_F(LayersTest, MaskOfNamesAndUnknownNamesLoggedOnce) {
    EXPECT_EQ(Layers::mask({"Enemy", "Ground"}),
              (1u << Layers::nameToLayer("Enemy")) | (1u << Layers::nameToLayer("Ground")));
    EXPECT_EQ(Layers::mask({}), 0u);
    log::Capture capture;
    // The unknown name adds no bit and the known one still counts.
    EXPECT_EQ(Layers::mask({"RaycastEnmy", "EnemyHit"}), 1u << Layers::nameToLayer("EnemyHit"));
    Layers::mask({"RaycastEnmy"});
    EXPECT_EQ(capture.count("unknown layer name 'RaycastEnmy'"), 1u);
}

TEST_F(LayersTest, MalformedFilesFallBackToEveryLayerTouchingEveryOther) {
    // Each text breaks one rule, such as a layer that is no string, a repeated name, or a pair
    // naming an undeclared layer.
    const char* files[] = {
        "{ not json",
        "[]",
        R"({"collisions": {}})",
        R"({"layers": [], "collisions": {}})",
        R"({"layers": ["Default", 3], "collisions": {}})",
        R"({"layers": ["Default", "Default"], "collisions": {}})",
        R"({"layers": ["Default"], "collisions": {"Default": ["Nope"]}})",
        R"({"layers": ["Default"], "collisions": {"Nope": ["Default"]}})",
        R"({"layers": ["Default"], "collisions": {"Default": "Default"}})",
        R"({"layers": ["Default"]})",
    };
    std::string tooMany = R"({"layers": [)";
    // Names L0 to L32, one more than a mask has bits.
    for (int i = 0; i < 33; ++i)
        tooMany.append(i ? ",\"L" : "\"L").append(std::to_string(i)).append("\"");
    tooMany += R"(], "collisions": {}})";

    // The capture is made afresh for each file, so the counts cover that load alone.
    auto check = [&](const std::filesystem::path& file, const std::string& what) {
        log::Capture capture;
        EXPECT_FALSE(Layers::load(file)) << what;
        EXPECT_EQ(capture.count("layer settings '"), 1u) << what;
        EXPECT_EQ(capture.count("every layer touches every other"), 1u) << what;
        EXPECT_EQ(Layers::nameToLayer("EnemyBullet"), 7) << what;
        EXPECT_EQ(Layers::nameToLayer("RaycastEnemy"), 4) << what;
        EXPECT_TRUE(Layers::collides(Layers::nameToLayer("PlayerBullet"), 31)) << what;
        // The project's settings give this layer an empty mask, so a full one shows that the
        // matrix was replaced.
        EXPECT_EQ(Layers::collisionMask(4), kAllLayers) << what;
    };
    for (const char* text : files)
        check(write(text), text);
    check(write(tooMany), "33 layers");
    check(folder / "missing.json", "missing file");
}

TEST_F(LayersTest, AFileNamesItsOwnLayersAndPairs) {
    ASSERT_TRUE(Layers::load(write(R"({"layers": ["Default", "", "Water", "Boat"],
                                       "collisions": {"Boat": ["Water", "Boat"]}})")));
    // The empty name still takes index 1, which puts Water at 2 and Boat at 3.
    EXPECT_EQ(Layers::nameToLayer("Boat"), 3);
    EXPECT_EQ(Layers::nameToLayer("Player"), -1);
    // The file lists this pair under Boat only, yet it holds when asked from Water's side.
    EXPECT_TRUE(Layers::collides(2, 3));
    EXPECT_TRUE(Layers::collides(3, 3));
    EXPECT_FALSE(Layers::collides(0, 0)) << "pairs not listed do not touch";
}

}  // namespace
