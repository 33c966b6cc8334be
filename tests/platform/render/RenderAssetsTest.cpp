/*
 * Checks how meshes, materials, animation clips, animator controllers and sorting layers are read
 * from files, and what is logged when a file is refused. Each test writes its files into a
 * temporary folder that serves as the resource root, loads them by path without the extension and
 * compares the result. Meshes come in two forms, JSON text and a packed binary form, and both must
 * match what the JSON document gives bit for bit. The root, the asset cache and the sorting layers
 * are static state, so the fixture resets them on both sides of a test.
 */
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Resources.h"
#include "platform/engine/Engine.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/AnimatorController.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/SortingLayers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace gs;

namespace {

class RenderAssetsTest : public testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place with the name of the folder
        // it creates.
        char pattern[] = "/tmp/gunsight-render-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Opening a file for writing does not create its folder, so this one has to exist before a
        // test writes its settings.
        std::filesystem::create_directories(folder / "settings");
        Resources::setRoot(folder);
        // Several tests use the same asset names, such as Bad, so nothing loaded by an earlier one
        // may answer here.
        Assets::clearCache();
        SortingLayers::reset();
        registerRenderComponents();
    }
    void TearDown() override {
        // What was loaded and the root are let go before the folder itself is removed.
        Assets::clearCache();
        SortingLayers::reset();
        Resources::setRoot({});
        std::filesystem::remove_all(folder);
    }
    void write(const std::string& path, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the whole text is on
        // disk before anything loads it.
        std::ofstream(folder / path) << text;
    }

    Engine engine;
    std::filesystem::path folder;
};

TEST_F(RenderAssetsTest, MeshesLoadWithComputedNormalsAndRefuseBadIndices) {
    auto m = Mesh::fromJson(
        nlohmann::json::parse(R"({"positions": [0,0,0, 0,1,0, 1,0,0], "indices": [0, 1, 2]})"));
    ASSERT_TRUE(m.ok()) << m.error();
    // None in the file: the mesh holds none and leaves them to its faces where it is drawn.
    EXPECT_TRUE(m->normals.empty());
    EXPECT_TRUE(m->normalsFromFaces);
    // Worked out on request and returned; the mesh's own list was empty just above.
    const std::vector<Vec3> normals = m->smoothNormals();
    ASSERT_EQ(normals.size(), 3u);
    // Clockwise seen from -Z: the face looks toward the viewer behind it.
    EXPECT_TRUE(nearlyEqual(normals[0], {0, 0, -1}));
    EXPECT_EQ(m->boundsMin(), (Vec3{0, 0, 0}));
    EXPECT_EQ(m->boundsMax(), (Vec3{1, 1, 0}));
    EXPECT_TRUE(m->colors.empty()) << "no colours: the material's colour alone";

    auto painted = Mesh::fromJson(nlohmann::json::parse(
        R"({"positions": [0,0,0, 0,1,0, 1,0,0], "colors": [1,0,0,1, 0,1,0,1, 0,0,1,0.5],
            "indices": [0, 1, 2]})"));
    ASSERT_TRUE(painted.ok()) << painted.error();
    // Half alpha is 0.5 × 255 = 127.5, which rounds up to 128.
    EXPECT_EQ(painted->colors[2], (VertexColor{0, 0, 255, 128}));
    // Colours are held as the bytes drawn: out of range clamps, the rest rounds to nearest.
    auto bright = Mesh::fromJson(nlohmann::json::parse(
        R"({"positions": [0,0,0], "colors": [1.5,-0.2,0.498,0.502], "indices": []})"));
    ASSERT_TRUE(bright.ok()) << bright.error();
    // 1.5 and -0.2 are clamped to 255 and 0. The others are 0.498 × 255 = 126.99 and 0.502 × 255 =
    // 128.01, which round to 127 and 128.
    EXPECT_EQ(bright->colors[0], (VertexColor{255, 0, 127, 128}));

    // All of these are well-formed JSON, so the mesh reader itself has to refuse them. The second
    // string is a fragment of its reason.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"positions": [0,0,0, 1,1], "indices": []})", "'positions' is not a list of 3-number"},
        {R"({"positions": [0,0,0], "indices": [0, 0, 1]})", "names a vertex that does not exist"},
        {R"({"positions": [0,0,0], "indices": [0, 0]})", "'indices' is not a list of triangles"},
        {R"({"positions": [0,0,0], "normals": [0,1,0, 0,1,0], "indices": []})", "differ in count"},
        {R"({"positions": [0,0,0], "colors": [1,0,0], "indices": []})",
         "'colors' is not a list of 4-number"},
        {R"({"positions": [0,0,0], "colors": [1,0,0,1, 1,0,0,1], "indices": []})",
         "'colors' and 'positions' differ"},
    };
    for (const auto& [json, error] : bad) {
        auto r = Mesh::fromJson(nlohmann::json::parse(json));
        ASSERT_FALSE(r.ok()) << json;
        EXPECT_NE(r.error().find(error), std::string::npos) << r.error();
    }
}

// Mesh files are read straight off their text where they have the plain shape; whatever the
// shape, the mesh must be the one the JSON document gives, to the bit, and a bad file must
// still be refused with the document's reason.
TEST_F(RenderAssetsTest, MeshFilesGiveTheDocumentsMeshToTheBitOrItsReason) {
    // Turns a mesh into a list of words to compare. Floats go in by their bits, because == would
    // take 0 and -0 for the same value.
    auto bits = [](const Mesh& m) {
        std::vector<uint32_t> out;
        auto add = [&](float f) {
            uint32_t u;
            // Copying the bytes reads the pattern of the float without converting its value.
            std::memcpy(&u, &f, 4);
            out.push_back(u);
        };
        for (const Vec3& v : m.positions)
            add(v.x), add(v.y), add(v.z);
        for (const Vec3& v : m.normals)
            add(v.x), add(v.y), add(v.z);
        for (const Vec2& v : m.uvs)
            add(v.x), add(v.y);
        // One word per colour with red at the top: (0, 0, 255, 128) becomes 0x0000ff80.
        for (const VertexColor& c : m.colors)
            out.push_back(uint32_t{c.r} << 24 | uint32_t{c.g} << 16 | uint32_t{c.b} << 8 | c.a);
        // Where the normals come from is part of the mesh too, so two meshes with equal lists
        // still differ if this flag does.
        out.push_back(m.normalsFromFaces ? 0xfffffffeu : 0xffffffffu);
        out.insert(out.end(), m.indices.begin(), m.indices.end());
        return out;
    };
    const char* good[] = {
        // The shape of the game's files, numbers as exporters write them.
        R"({"positions":[-12000.0,169.995,-12000.0,0.1,0.2,0.3,1e-7,-2.5E+3,3.4028235e38],)"
        R"("colors":[1,0,0,1,0.5,0.25,0.125,1,0,0,0,0],"indices":[0,1,2]})",
        // Integers, a negative zero, an integer past a float's precision, one past a double's.
        R"({"positions": [0, -0, 16777217, -9007199254740993, 0.30000000000000004, 7,)"
        R"( 1, 2, 3], "indices": [2, 1, 0]})",
        // Whitespace of every kind, every optional list, keys in another order.
        "{ \"indices\" :\t[ 0 , 1 , 2 ]\r\n, \"uvs\": [0,0, 1,0, 0,1], \"normals\": "
        "[0,0,-1, 0,0,-1, 0,0,-1], \"positions\": [0,0,0, 0,1,0, 1,0,0] }\n",
        // Shapes left to the document: a key it ignores, an escaped key, a key given twice.
        R"({"name": "rock", "positions": [0,0,0, 0,1,0, 1,0,0], "indices": [0,1,2]})",
        R"({"positions": [0,0,0, 0,1,0, 1,0,0], "indices": [0,1,2]})",
        R"({"positions": [9,9,9], "positions": [0,0,0, 0,1,0, 1,0,0], "indices": [0,1,2]})",
        // No positions and no triangles: an empty mesh.
        R"({"indices": []})",
    };
    // Counts on through the bad files below, so each text gets a file name of its own.
    int n = 0;
    for (const char* text : good) {
        const std::string name = "Good" + std::to_string(n++);
        write(name + ".json", text);
        // The document's reading is the reference; the file holds the very same text.
        auto expected = Mesh::fromJson(nlohmann::json::parse(text));
        ASSERT_TRUE(expected.ok()) << text << ": " << expected.error();
        auto loaded = Mesh::load(name);
        ASSERT_TRUE(loaded) << text;
        EXPECT_EQ(bits(*loaded), bits(*expected)) << text;
    }

    // An index must be written as a plain unsigned integer: -0 and 0.0 equal zero but are refused.
    // The last three are not valid JSON: text after the end, a leading zero and a number that
    // starts with a point.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"positions": [0,0,0], "indices": [0, 0, 1]})", "names a vertex that does not exist"},
        {R"({"positions": [0,0,0], "indices": [0, -0, 0]})", "names a vertex that does not exist"},
        {R"({"positions": [0,0,0], "indices": [0, 0.0, 0]})", "names a vertex that does not exist"},
        {R"({"positions": [0,0,0, 1], "indices": []})", "'positions' is not a list of 3-number"},
        {R"({"positions": [0,0,"0"], "indices": []})", "holds a value that is not a number"},
        {R"({"positions": [0,0,0], "normals": [0,1,0, 0,1,0], "indices": []})", "differ in count"},
        {R"({"positions": [0,0,0]})", "'indices' is not a list of triangles"},
        {R"({"positions": [0,0,0], "indices": [0,0,0]} x)", "not JSON"},
        {R"({"positions": [0,0,01], "indices": [0,0,0]})", "not JSON"},
        {R"({"positions": [0,0,.5], "indices": [0,0,0]})", "not JSON"},
    };
    for (const auto& [text, reason] : bad) {
        const std::string name = "Bad" + std::to_string(n++);
        write(name + ".json", text);
        // A new capture for each file, so the messages found below come from this load and not an
        // earlier one.
        log::Capture logs;
        EXPECT_FALSE(Mesh::load(name)) << text;
        // The log names the file under "resources/", not by the temporary folder it really lies
        // in.
        EXPECT_TRUE(logs.contains("mesh load failed: resources/" + name + ".json")) << text;
        EXPECT_TRUE(logs.contains(reason)) << text;
    }
}

// The packed form of a mesh, written field by field as Mesh::fromBinary reads it.
struct Packed {
    // Starts with the eight bytes that mark the format; everything put afterwards follows without
    // gaps.
    std::string bytes = "GSMESH1\n";
    template <class T>
    Packed& put(const std::vector<T>& values) {
        // Appends the values as they lie in memory, in the byte order of the machine. The element
        // type therefore sets the width: uint16_t gives two bytes per value.
        bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
        return *this;
    }
};

TEST_F(RenderAssetsTest, PackedMeshesGiveTheirDocumentsMeshToTheBitOrTheirReason) {
    // The same idea as a string of raw bytes. The bar after each list marks where it ends, and the
    // last word tells whether the normals come from the faces.
    auto bitsOf = [](const Mesh& m) {
        std::string out;
        auto add = [&](const auto& v) {
            out.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(v[0]));
            out += '|';
        };
        add(m.positions), add(m.normals), add(m.uvs), add(m.colors), add(m.indices);
        return out + (m.normalsFromFaces ? "faces" : "given");
    };
    // Two triangles sharing an edge, as a flat-shaded model has them: six corners, four
    // distinct positions, coloured, in vertex order.
    Packed soup;
    // The four words are 6 vertices, 4 distinct positions, 6 indices and the flags, here 4 for
    // colours. Then come the positions, the position number of each vertex and the colours. No
    // index list is stored, so the vertices are used in order.
    soup.put(std::vector<uint32_t>{6, 4, 6, 4})
        .put(std::vector<float>{0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0})
        .put(std::vector<uint16_t>{0, 1, 2, 2, 1, 3})
        .put(std::vector<uint8_t>{255, 0,   0, 255, 255, 0,   0, 255, 255, 0,   0, 255,
                                  0,   128, 0, 255, 0,   128, 0, 255, 0,   128, 0, 255});
    // The same model with its shared positions written out for each corner. The colour value 0.5
    // becomes the byte 128, as in the packed form.
    const char* soupJson =
        R"({"positions":[0,0,0, 0,1,0, 1,0,0, 1,0,0, 0,1,0, 1,1,0],)"
        R"("colors":[1,0,0,1, 1,0,0,1, 1,0,0,1, 0,0.5,0,1, 0,0.5,0,1, 0,0.5,0,1],)"
        R"("indices":[0,1,2,3,4,5]})";
    // Normals, uvs and an index list of its own.
    Packed indexed;
    // Three vertices, three positions and six indices. The flags 1, 2 and 8 announce the three
    // extra lists, which follow the position numbers in the order normals, uvs, indices.
    indexed.put(std::vector<uint32_t>{3, 3, 6, 1 | 2 | 8})
        .put(std::vector<float>{0, 0, 0, 0, 1, 0, 1, 0, 0})
        .put(std::vector<uint16_t>{0, 1, 2})
        .put(std::vector<float>{0, 0, -1, 0, 0, -1, 0, 0, -1})
        .put(std::vector<float>{0, 0, 0, 1, 1, 0})
        .put(std::vector<uint16_t>{0, 1, 2, 2, 1, 0});
    const char* indexedJson =
        R"({"positions":[0,0,0, 0,1,0, 1,0,0], "normals":[0,0,-1, 0,0,-1, 0,0,-1],)"
        R"("uvs":[0,0, 0,1, 1,0], "indices":[0,1,2,2,1,0]})";

    for (const auto& [packed, json] :
         {std::pair{soup, soupJson}, std::pair{indexed, indexedJson}}) {
        write("Same.mesh", packed.bytes);
        // A packed mesh is taken before a document of the same path.
        write("Same.json", R"({"indices": []})");
        // Both rounds use the name Same, so a mesh kept from the first must not answer for the
        // second.
        Assets::clearCache();
        auto expected = Mesh::fromJson(nlohmann::json::parse(json));
        ASSERT_TRUE(expected.ok()) << expected.error();
        auto loaded = Mesh::load("Same");
        ASSERT_TRUE(loaded) << json;
        EXPECT_EQ(bitsOf(*loaded), bitsOf(*expected)) << json;
        // Cut anywhere, it is refused, never read past its end.
        for (size_t cut = 0; cut < packed.bytes.size(); ++cut)
            EXPECT_FALSE(Mesh::fromBinary(std::string_view(packed.bytes).substr(0, cut)).ok())
                << cut;
    }

    // Overwrites bytes of the soup from a given offset. As many are put in as are taken out, so
    // everything behind them stays where it was.
    auto variant = [&](size_t at, std::vector<uint8_t> with) {
        std::string b = soup.bytes;
        b.replace(at, with.size(), reinterpret_cast<const char*>(with.data()), with.size());
        return b;
    };
    // Offsets count from the start: 8 bytes of mark, then four words. Byte 16 is the low byte of
    // the index count, so 5 replaces 6, and byte 20 that of the flags. After 48 bytes of
    // positions, byte 72 starts the position numbers, where 4 is one too many for four positions.
    // The last case has three vertices, so index 3 names none.
    const std::pair<std::string, const char*> bad[] = {
        {variant(0, {'G', 'S', 'M', 'E', 'S', 'H', '2'}), "not a packed mesh"},
        {variant(20, {16}), "unknown flags"},
        {variant(16, {5}), "not a list of triangles"},
        {variant(8 + 16 + 48, {4}), "names a position that does not exist"},
        {soup.bytes + '\0', "bytes follow the last list"},
        {Packed{}
             .put(std::vector<uint32_t>{3, 1, 3, 8})
             .put(std::vector<float>{0, 0, 0})
             .put(std::vector<uint16_t>{0, 0, 0, 0, 1, 3})
             .bytes,
         "name a vertex that does not exist"},
    };
    int n = 0;
    for (const auto& [bytes, reason] : bad) {
        const std::string name = "Bad" + std::to_string(n++);
        write(name + ".mesh", bytes);
        // Opened before the load and closed with the round, so each reason has to be logged anew.
        log::Capture logs;
        EXPECT_FALSE(Mesh::load(name)) << reason;
        EXPECT_TRUE(logs.contains("mesh load failed: resources/" + name + ".mesh")) << reason;
        EXPECT_TRUE(logs.contains(reason)) << reason;
    }
}

TEST_F(RenderAssetsTest, MaterialsAndMeshesAreAssetsByPath) {
    write("Wreck.json", R"({"color": [0.2, 0.2, 0.2, 1], "flatShading": false})");
    // The key is spelled differently from the one in the good file. An unknown key refuses the
    // whole material, and the log must name it.
    write("Bad.json", R"({"colour": [1, 0, 0]})");
    write("Rock.json", R"({"positions": [0,0,0, 0,1,0, 1,0,0], "indices": [0, 1, 2]})");

    auto wreck = Assets::load<Material>("Wreck");
    ASSERT_TRUE(wreck);
    EXPECT_EQ(wreck->color, (Color{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_FALSE(wreck->flatShading);
    // The pointers are compared, not the contents: the second load has to return the very same
    // object.
    EXPECT_EQ(Assets::load<Material>("Wreck").get(), wreck.get()) << "loaded once";
    EXPECT_EQ(Assets::load<Mesh>("Rock")->triangleCount(), 1u);

    log::Capture logs;
    EXPECT_FALSE(Assets::load<Material>("Bad"));
    EXPECT_TRUE(logs.contains("material load failed: resources/Bad.json"));
    EXPECT_TRUE(logs.contains("colour"));
}

TEST_F(RenderAssetsTest, ControllersNameTheirClipsByPath) {
    // Needed before the writes below, which do not create folders.
    std::filesystem::create_directories(folder / "Anim");
    write("Anim/Hide.json",
          R"({"length": 0.4, "events": [{"time": 0.4, "method": "Dialog.DoClose"}]})");
    // Here the clip is given as a string, the path of an asset of its own, rather than written out
    // inside the state.
    write("Anim/Dialog.json", R"({"updateMode": "unscaled", "defaultState": "Idle",
        "states": [{"name": "Idle"}, {"name": "Hide", "clip": "Anim/Hide"}],
        "transitions": [{"to": "Hide", "trigger": "hide"}]})");
    // This clip does not exist, which must make the controller fail as a whole instead of loading
    // with an empty state.
    write("Anim/Broken.json", R"({"states": [{"name": "Hide", "clip": "Anim/Missing"}]})");

    auto controller = Assets::load<AnimatorController>("Anim/Dialog");
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->unscaledTime);
    auto hide = Assets::load<AnimationClip>("Anim/Hide");
    // States keep the order of the file, so index 1 is Hide. Its clip is the same object that a
    // direct load gives.
    EXPECT_EQ(controller->states[1].clip.get(), hide.get()) << "one clip, shared";
    EXPECT_EQ(hide->length, 0.4f);

    log::Capture logs;
    EXPECT_FALSE(Assets::load<AnimatorController>("Anim/Broken"));
    // The message leads from the controller's file to the state and on to the clip that could not
    // be loaded.
    EXPECT_TRUE(logs.contains(
        "animator load failed: resources/Anim/Broken.json: state 'Hide': cannot load animation "
        "'Anim/Missing'"));
}

TEST_F(RenderAssetsTest, SortingLayersComeFromTheSettingsFile) {
    // Written after the reset in SetUp and before the first question, so the layers are read from
    // this file. A layer's index is its place in the list.
    write("settings/sortingLayers.json", R"({"layers": ["Background", "Default", "UI"]})");
    EXPECT_EQ(SortingLayers::index("Background"), 0);
    EXPECT_EQ(SortingLayers::index("UI"), 2);
    EXPECT_EQ(SortingLayers::index(""), 1) << "no name is the default layer";

    log::Capture logs;
    // An unknown name gets the index of Default, 1 in this list. It is asked for twice to show
    // that the warning is logged once and not at every use.
    EXPECT_EQ(SortingLayers::index("Hud"), 1);
    EXPECT_EQ(SortingLayers::index("Hud"), 1);
    EXPECT_EQ(logs.count("sorting layers: no layer 'Hud', drawing in 'Default'"), 1u);

    // Without the reset the layers already read would stay in use and the new file would go
    // unnoticed.
    SortingLayers::reset();
    write("settings/sortingLayers.json", R"({"layers": "UI"})");
    // A string in place of the list is reported, and Default remains as the only layer.
    EXPECT_EQ(SortingLayers::names(), (std::vector<std::string>{"Default"}));
    EXPECT_TRUE(logs.contains("sorting layers: resources/settings/sortingLayers.json is not"));
}

}  // namespace
