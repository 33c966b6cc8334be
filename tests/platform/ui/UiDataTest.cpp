/*
 * Each test works on a fresh temporary resource folder holding a scene, a small picture and a
 * broken picture. SetUp writes them, points the resource root there and registers the component
 * types and methods that the scene names as strings. The tests then mostly load the scene into the
 * fixture's engine and check that pointer events reach bound methods, that image fields and pixels
 * arrive as written, and that bad sprites or bindings log a line and do not stop the run. The
 * resource root, the asset cache and the registry are shared beyond one test, so SetUp has to
 * finish before anything is loaded.
 */
#include "UiFixture.h"

#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneLoader.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/UiComponents.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace gs;
using namespace gs::test;

namespace {

// The player's aircraft stand-in: the steering area binds its three handlers by name.
class Steering : public Behaviour {
    GS_COMPONENT(Steering)
public:
    // Declaring the copy constructor suppresses the implicit default constructor, so both are
    // spelled out.
    Steering() = default;
    Steering(const Steering&) = default;
    // Names of the bound methods in the order they ran. The tests compare the whole list, so an
    // extra call fails them too.
    std::vector<std::string> calls;
    void onPointerDown() { calls.push_back("down"); }
    void onDrag() { calls.push_back("drag"); }
    void onPointerUp() { calls.push_back("up"); }
    void onNext() { calls.push_back("next"); }
};

// Objects refer to each other by id. The triggers and the button point at id 9, which is listed
// last, so references have to be resolved after all objects exist.
constexpr const char* kScene = R"({
  "objects": [
    {"id": 1, "name": "HUD", "components": [
      {"type": "RectTransform"},
      {"type": "Canvas", "fields": {"sortingOrder": 2}},
      {"type": "GraphicRaycaster"}]},
    {"id": 2, "name": "SteerArea", "parent": 1, "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Image", "fields": {"color": [1, 1, 1, 0]}},
      {"type": "EventTrigger", "fields": {"triggers": [
        {"event": "PointerDown", "target": {"ref": 9}, "method": "Steering.onPointerDown"},
        {"event": "Drag", "target": {"ref": 9}, "method": "Steering.onDrag"},
        {"event": "PointerUp", "target": {"ref": 9}, "method": "Steering.onPointerUp"}]}}]},
    {"id": 3, "name": "Health", "parent": 1, "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1]}},
      {"type": "Image", "fields": {"sprite": "UI/bar", "type": "Filled", "fillMethod": "Radial360",
                                   "fillAmount": 0.5, "fillOrigin": 2, "raycastTarget": false}}]},
    {"id": 4, "name": "Next", "parent": 1,
     "transform": {"position": [-10, 10, 0]},
     "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                                           "sizeDelta": [120, 40]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": {"ref": 9}, "method": "Steering.onNext"}]}},
      {"type": "Shadow", "fields": {"effectDistance": [2, -2], "effectColor": [0, 0, 0, 1]}}]},
    {"id": 9, "name": "Plane", "components": [{"type": "Steering"}]}
  ]
})";

class UiDataTest : public UiTest {
protected:
    void SetUp() override {
        // The base sets the 800x600 screen that the expected rectangles below are worked out from.
        UiTest::SetUp();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/gunsight-ui-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Neither the PNG writer nor a file stream creates folders, so this comes before the
        // writes.
        std::filesystem::create_directories(folder / "UI");
        // 8x4 pixels: the top row red, the others blue.
        std::vector<uint8_t> px(8 * 4 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                // Four bytes per pixel, rows from the top: x = 2, y = 1 starts at (1 * 8 + 2) * 4
                // = 40.
                uint8_t* p = &px[(y * 8 + x) * 4];
                p[0] = y == 0 ? 255 : 0;
                p[1] = 0;
                p[2] = y == 0 ? 0 : 255;
                p[3] = 255;
            }
        // The last argument is the length of a row in bytes, 8 pixels of 4 bytes, so 32.
        ASSERT_TRUE(stbi_write_png((folder / "UI/bar.png").c_str(), 8, 4, 4, px.data(), 8 * 4));
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is read.
        std::ofstream(folder / "UiScene.json") << kScene;
        // This file exists but cannot be decoded, a different failure from the absent "UI/none".
        std::ofstream(folder / "UI/broken.png") << "not a picture";
        Resources::setRoot(folder);
        // Every test uses the same sprite names in a new folder, so an entry left in the cache
        // could stand in for the file just written.
        Assets::clearCache();
        registerRenderComponents();
        registerUiComponents();
        // Bindings are looked up by the strings given here, which have to match the part after
        // "Steering." in the scene. No "onJump" is added, and a later test relies on that.
        ComponentRegistry::add<Steering>();
        ComponentRegistry::addMethod<Steering>("onPointerDown", &Steering::onPointerDown);
        ComponentRegistry::addMethod<Steering>("onDrag", &Steering::onDrag);
        ComponentRegistry::addMethod<Steering>("onPointerUp", &Steering::onPointerUp);
        ComponentRegistry::addMethod<Steering>("onNext", &Steering::onNext);
    }
    void TearDown() override {
        Assets::clearCache();
        Resources::setRoot({});
        std::filesystem::remove_all(folder);
        UiTest::TearDown();
    }

    std::filesystem::path folder;
};

// The area's anchors run from 0 to 1 with no extra size, so it fills the canvas and (400, 300)
// hits it. Its image has alpha 0 and still takes the pointer.
TEST_F(UiDataTest, SteeringAreaBindsItsPointerEventsToMethodsByName) {
    ASSERT_TRUE(SceneLoader::loadInto(engine.world(), "UiScene"));
    Steering* plane = engine.world().findFirst<Steering>();
    ASSERT_NE(plane, nullptr);

    down(400, 300);
    drag(420, 310);
    drag(790, 590);
    up(790, 590);
    EXPECT_EQ(plane->calls, (std::vector<std::string>{"down", "drag", "drag", "up"}));

    // The button sits over the steering area in the lower-right corner.
    plane->calls.clear();
    // The button spans x from 670 to 790 and y from 10 to 50, so the point is inside it.
    down(700, 30);
    up(700, 30);
    Input::pushClick("HUD/Next");
    engine.frame(kFrame);
    // One "next" comes from the pointer and one from the scripted click. No "down" appears, so the
    // button kept the press from the area beneath.
    EXPECT_EQ(plane->calls, (std::vector<std::string>{"next", "next"}));
}

TEST_F(UiDataTest, ImagesAndEffectsReadTheirFieldsAndSprites) {
    ASSERT_TRUE(SceneLoader::loadInto(engine.world(), "UiScene"));
    auto* health = engine.world().findByPath("HUD/Health")->getComponent<Image>();
    ASSERT_NE(health->sprite(), nullptr);
    EXPECT_EQ(health->type(), Image::Type::Filled);
    EXPECT_EQ(health->fillMethod(), Image::FillMethod::Radial360);
    EXPECT_EQ(health->fillOrigin(), 2);
    EXPECT_FALSE(health->raycastTarget);
    health->setNativeSize();
    // Anchor and pivot are both the top-left corner, so the native 8x4 size hangs down from y =
    // 600 and its lower edge is at 596.
    EXPECT_EQ(health->rectTransform()->screenRect(), (Rect{0, 596, 8, 4}));

    // Rows are stored bottom first, like screen points.
    const Texture& tex = *health->sprite()->texture();
    EXPECT_EQ(health->mainTexture(), &tex);
    // The colour is packed with red in the highest byte and alpha in the lowest. Row 0 is a blue
    // row, and row 3 is the red one that was written first.
    EXPECT_EQ(tex.pixel(0, 0), 0x0000FFFFu);
    EXPECT_EQ(tex.pixel(0, 3), 0xFF0000FFu);

    auto* next = engine.world().findByPath("HUD/Next")->getComponent<Image>();
    // The right edge is 10 pixels in from 800, at 790, and the width of 120 puts the left edge at
    // 670.
    EXPECT_EQ(next->rectTransform()->screenRect(), (Rect{670, 10, 120, 40}));
    // Four corners for the image and four for its shadow copy.
    EXPECT_EQ(next->mesh().vertexCount(), 8u) << "the shadow doubled it";
}

TEST_F(UiDataTest, MissingOrBrokenSpritesFailWithALogLine) {
    log::Capture logs;
    EXPECT_FALSE(Assets::load<Sprite>("UI/none"));
    EXPECT_FALSE(Assets::load<Sprite>("UI/broken"));
    EXPECT_TRUE(logs.contains("cannot load sprite 'UI/none'"));
    EXPECT_TRUE(logs.contains("cannot load sprite 'UI/broken'"));
}

TEST_F(UiDataTest, ABindingToAMissingMethodOrAGoneTargetIsLoggedAndSkipped) {
    ASSERT_TRUE(SceneLoader::loadInto(engine.world(), "UiScene"));
    auto* trigger = engine.world().findByPath("HUD/SteerArea")->getComponent<EventTrigger>();
    GameObject* plane = engine.world().findByPath("Plane");
    // The entry goes behind the loaded ones for the same event, so one press runs a working
    // binding and a failing one.
    trigger->triggers.push_back({EventTrigger::EventType::PointerDown, {plane, "Steering.onJump"}});
    log::Capture logs;
    down(400, 300);
    EXPECT_TRUE(logs.contains("method call failed: 'Steering' has no method 'onJump'"));
    EXPECT_EQ(plane->getComponent<Steering>()->calls, (std::vector<std::string>{"down"}))
        << "the other bindings still ran";
    // Ends the press first. Otherwise the next down would have to finish this one before starting
    // its own.
    up(400, 300);

    // The trigger keeps its bindings to the destroyed object, and the test no longer uses `plane`
    // from here on.
    engine.world().destroy(*plane);
    engine.frame(kFrame);
    // Drops the lines of the first press, so the check below sees only what the second one logs.
    logs.clear();
    down(400, 300);
    EXPECT_TRUE(
        logs.contains("ui call failed: the target of 'Steering.onPointerDown' bound on "
                      "'SteerArea' is gone"));
}

}  // namespace
