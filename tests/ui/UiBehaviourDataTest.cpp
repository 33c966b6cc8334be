/*
 * Checks that the small UI components can be created from scene data and get their fields from it.
 * One test registers the component types, parses an embedded scene, moves its root objects into
 * the world and runs a single frame so that start-up work takes place. It then finds the objects
 * by path and compares fields, the sorting derived from them and the messages logged for values
 * out of range.
 */
#include "tests/platform/ui/UiFixture.h"

#include "platform/core/Log.h"
#include "platform/data/SceneLoader.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/UiComponents.h"
#include "ui/BoxOutline.h"
#include "ui/CRotate.h"
#include "ui/CRotate1.h"
#include "ui/CanvasLayerWithCanvas.h"
#include "ui/CircleOutline.h"
#include "ui/DestroyOnEditor.h"
#include "ui/DestroyOnTime.h"
#include "ui/DisableOnTime.h"
#include "ui/GameUiComponents.h"
#include "ui/Outline8.h"
#include "ui/ParticalLayerWithCanvas.h"
#include "ui/SpriteLayerWithCanvas.h"
#include "ui/TrailLayer.h"
#include "ui/UIAdapter.h"

using namespace gs;
using namespace gs::test;

namespace {

// Objects refer to each other by id: "parent" puts Badge under Popup, and {"ref": 1} points a
// baseCanvas field at the object that holds the canvas. Most values differ from the defaults, so a
// field that was not read would show. Two are out of range on purpose, halfSampleCountX 50 and
// firstSample 1, to exercise the clamping. Text gives the outline effects on Badge a graphic to
// work on.
constexpr const char* kScene = R"({
  "objects": [
    {"id": 1, "name": "Popup", "components": [
      {"type": "RectTransform"},
      {"type": "Canvas", "fields": {"sortingOrder": 5, "sortingLayerName": "Top"}}]},
    {"id": 2, "name": "Badge", "parent": 1, "components": [
      {"type": "RectTransform"},
      {"type": "Text", "fields": {"text": "Level 3"}},
      {"type": "CanvasLayerWithCanvas", "fields": {"baseCanvas": {"ref": 1}, "order": 3}},
      {"type": "BoxOutline", "fields": {"halfSampleCountX": 50, "halfSampleCountY": 2,
                                        "effectDistance": [2, 2]}},
      {"type": "CircleOutline", "fields": {"circleCount": 3, "firstSample": 1, "sampleIncrement": 4}},
      {"type": "Outline8", "fields": {"effectColor": [1, 0, 0, 1], "useGraphicAlpha": false}},
      {"type": "ModifiedShadow"},
      {"type": "UIAdapter"},
      {"type": "DestroyOnEditor"}]},
    {"id": 3, "name": "Sparks", "components": [
      {"type": "ParticleSystem"},
      {"type": "ParticalLayerWithCanvas", "fields": {"baseCanvas": {"ref": 1}, "order": -1,
                                                     "updateLayerOnStart": false}},
      {"type": "DestroyOnTime", "fields": {"time": 2.5, "inDependenceTimeScale": true}}]},
    {"id": 4, "name": "Coin", "components": [
      {"type": "SpriteRenderer"},
      {"type": "SpriteLayerWithCanvas", "fields": {"baseCanvas": {"ref": 1}, "order": 2}},
      {"type": "CRotate", "fields": {"speed": 90, "useUnscaledTime": true}},
      {"type": "CRotate1", "fields": {"localRotateAxes": [0, 1, 0], "speed": 30}}]},
    {"id": 5, "name": "Streak", "components": [
      {"type": "TrailRenderer"},
      {"type": "TrailLayer", "fields": {"sortingOrder": 4, "layerName": "Top"}},
      {"type": "DisableOnTime", "fields": {"time": 1.5}}]}
  ]
})";

// The small UI behaviours as scene data names them.
TEST_F(UiTest, SmallBehavioursLoadFromSceneData) {
    // Registration comes before parsing, because the scene names its components by type string and
    // the loader needs those names to be known.
    registerRenderComponents();
    registerUiComponents();
    registerGameUiComponents();
    // Opened before the scene is loaded, so that messages about clamped fields are caught whenever
    // they are logged from here on.
    log::Capture log;
    auto file = SceneLoader::parse(kScene, "UiBehaviours.json");
    // Fatal on failure: the roots may be read only from a successful result, and the error text
    // goes into the test output.
    ASSERT_TRUE(file.ok()) << file.error();
    // Ownership of each root passes to the world, so file->roots must not be used for the objects
    // afterwards.
    for (auto& root : file->roots)
        engine.world().addRoot(std::move(root));
    // One frame lets the layer components start and apply their sorting. It is also far shorter
    // than the 2.5 s and 1.5 s waits in the scene, so Sparks and Streak are still there for the
    // checks below.
    engine.frame(kFrame);

    GameObject* badge = engine.world().findByPath("Popup/Badge");
    ASSERT_NE(badge, nullptr);
    auto* canvasLayer = badge->getComponent<CanvasLayerWithCanvas>();
    EXPECT_EQ(canvasLayer->order, 3);
    // Badge has no canvas in the data; its layer component adds one at the base's order plus its
    // own: 5 + 3 = 8.
    EXPECT_EQ(badge->getComponent<Canvas>()->sortingOrder(), 8);
    auto* box = badge->getComponent<BoxOutline>();
    // The loaded 50 is clamped just as the setter would clamp it, and the message names the
    // component, the object, the field and the value used instead.
    EXPECT_EQ(box->halfSampleCountX(), BoxOutline::maxHalfSampleCount);
    EXPECT_EQ(box->halfSampleCountY(), 2);
    EXPECT_EQ(box->effectDistance(), (Vec2{2, 2}));
    EXPECT_TRUE(
        log.contains("BoxOutline on 'Badge': halfSampleCountX 50 is out of range, using 20"));
    auto* circle = badge->getComponent<CircleOutline>();
    EXPECT_EQ(circle->circleCount(), 3);
    // Raised from 1 to the minimum of 2, while the other two fields of this component are in range
    // and load unchanged.
    EXPECT_EQ(circle->firstSample(), 2);
    EXPECT_EQ(circle->sampleIncrement(), 4);
    EXPECT_TRUE(log.contains("CircleOutline on 'Badge': firstSample 1 is out of range, using 2"));
    auto* outline = badge->getComponent<Outline8>();
    EXPECT_EQ(outline->effectColor(), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(outline->useGraphicAlpha());
    EXPECT_NE(badge->getComponent<ModifiedShadow>(), nullptr);
    EXPECT_NE(badge->getComponent<DestroyOnEditor>(), nullptr);
    auto* adapter = badge->getComponent<UIAdapter>();
    // The scene gives this component no fields, so these are the values it has by default.
    EXPECT_FALSE(adapter->isIphoneX());
    EXPECT_EQ(adapter->getTopCut(), 75);
    EXPECT_EQ(adapter->getBottomCut(), 70);

    GameObject* sparks = engine.world().findByPath("Sparks");
    auto* particleLayer = sparks->getComponent<ParticalLayerWithCanvas>();
    // With the start update switched off, the offset of -1 is loaded but not applied by the frame
    // above, so the fields themselves are checked.
    EXPECT_FALSE(particleLayer->updateLayerOnStart);
    EXPECT_EQ(particleLayer->order, -1);
    auto* destroy = sparks->getComponent<DestroyOnTime>();
    EXPECT_FLOAT_EQ(destroy->time, 2.5f);
    EXPECT_TRUE(destroy->inDependenceTimeScale);

    GameObject* coin = engine.world().findByPath("Coin");
    EXPECT_EQ(coin->getComponent<SpriteLayerWithCanvas>()->order, 2);
    EXPECT_EQ(coin->getComponent<CRotate>()->speed, 90);
    EXPECT_TRUE(coin->getComponent<CRotate>()->useUnscaledTime);
    EXPECT_EQ(coin->getComponent<CRotate1>()->localRotateAxes, (Vec3{0, 1, 0}));
    EXPECT_EQ(coin->getComponent<CRotate1>()->speed, 30);

    GameObject* streak = engine.world().findByPath("Streak");
    // Read from the renderer rather than from the TrailLayer, which shows that the loaded order
    // and layer name were also applied at start.
    EXPECT_EQ(streak->getComponent<TrailRenderer>()->sortingOrder(), 4);
    EXPECT_EQ(streak->getComponent<TrailRenderer>()->sortingLayerName(), "Top");
    EXPECT_FLOAT_EQ(streak->getComponent<DisableOnTime>()->time, 1.5f);
}

}  // namespace
