/*
 * Checks the components that place a canvas, particles, a sprite or a trail relative to other
 * sorted content. Three of them take a base canvas and set their target's sorting to the base's
 * layer and to the base's order plus their own offset; the trail one takes a layer name and an
 * absolute order. They act at start, which is why the tests set the fields first and then run a
 * frame, and updateLayer() repeats the work on demand. Results are read from the sorting
 * properties, from touch events and from the render queue.
 */
#include "tests/platform/ui/UiFixture.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "ui/CanvasLayerWithCanvas.h"
#include "ui/ParticalLayerWithCanvas.h"
#include "ui/SpriteLayerWithCanvas.h"
#include "ui/TrailLayer.h"

using namespace gs;
using namespace gs::test;

namespace {

using Strings = std::vector<std::string>;

// A popup canvas at order 5 in the "Top" layer whose full-screen panel takes every touch,
// over a HUD canvas at order 0.
class LayerWithCanvasTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* hud = makeCanvas("HUD", 0);
        hud->getComponent<Canvas>()->setSortingLayerName("Top");
        GameObject* popup = makeCanvas("Popup", 5);
        base = popup->getComponent<Canvas>();
        base->setSortingLayerName("Top");
        probe(&makeGraphic("Panel", popup, {0, 0, 800, 600})->gameObject(), "panel");
        // The badge lies wholly under the popup's panel, so it can receive a tap only once it
        // sorts above order 5.
        badge = makeBox("Badge", hud, {100, 100, 200, 100});
        probe(&badge->addComponent<Image>()->gameObject(), "badge");
    }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    Canvas* base = nullptr;
    GameObject* badge = nullptr;
};

TEST_F(LayerWithCanvasTest, AnObjectWithoutCanvasGetsOneAboveTheBaseAndStillTakesTouches) {
    auto* layer = badge->addComponent<CanvasLayerWithCanvas>();
    layer->baseCanvas = base;
    // The component does its work at start, so the canvas it adds exists only after a frame has
    // run.
    engine.frame(kFrame);

    auto* canvas = badge->getComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_NE(badge->getComponent<GraphicRaycaster>(), nullptr);
    EXPECT_TRUE(canvas->overrideSorting());
    // The offset was left at its default of 1: base order 5 + 1 = 6.
    EXPECT_EQ(canvas->sortingOrder(), 6);
    EXPECT_EQ(canvas->sortingLayerName(), "Top");

    tap(150, 150);
    EXPECT_EQ(events, (Strings{"badge.down", "badge.up", "badge.click"}))
        << "the badge now draws over the popup, so it is the topmost target";
    events.clear();
    // This point is outside the badge, which covers x 100 to 300 and y 100 to 200, so the panel
    // still gets the touch.
    tap(500, 400);
    EXPECT_EQ(events, (Strings{"panel.down", "panel.up", "panel.click"}));
}

TEST_F(LayerWithCanvasTest, AnOwnCanvasIsReusedAndLaterCallsFollowTheBase) {
    auto* own = badge->addComponent<Canvas>();
    auto* layer = badge->addComponent<CanvasLayerWithCanvas>();
    layer->baseCanvas = base;
    // A negative offset sorts below the base.
    layer->order = -2;
    layer->updateLayerOnStart = false;
    engine.frame(kFrame);
    EXPECT_FALSE(own->overrideSorting()) << "nothing happens at start when told so";

    // The base's order is read when updateLayer() runs, not remembered from earlier: 8 - 2 = 6,
    // where the old order would have given 3.
    base->setSortingOrder(8);
    layer->updateLayer();
    EXPECT_EQ(badge->getComponents<Canvas>().size(), 1u);
    EXPECT_EQ(badge->getComponent<GraphicRaycaster>(), nullptr)
        << "a raycaster comes only with a canvas the adapter adds";
    EXPECT_TRUE(own->overrideSorting());
    EXPECT_EQ(own->sortingOrder(), 6);
}

// The popup sorts with the scene through its camera: the adapters put the effects around it.
TEST_F(LayerWithCanvasTest, EffectsDrawInTheCanvasSortingAroundTheBase) {
    GameObject* cameraObject = engine.world().createObject("UICamera");
    base->setRenderCamera(cameraObject->addComponent<Camera>());

    GameObject* sparks = engine.world().createObject("Sparks");
    auto* particles = sparks->addComponent<ParticleSystem>();
    particles->bursts.push_back({0, 5});
    sparks->addComponent<ParticalLayerWithCanvas>()->baseCanvas = base;

    GameObject* icon = engine.world().createObject("Icon");
    auto* sprite = icon->addComponent<SpriteRenderer>();
    Asset<Sprite> picture;
    picture.ptr = std::make_shared<Sprite>(nullptr, Rect{0, 0, 1, 1});
    sprite->setSprite(picture);
    auto* under = icon->addComponent<SpriteLayerWithCanvas>();
    under->baseCanvas = base;
    // One below the base: 5 - 1 = 4.
    under->order = -1;

    GameObject* streak = engine.world().createObject("Streak");
    auto* trail = streak->addComponent<TrailRenderer>();
    auto* trailLayer = streak->addComponent<TrailLayer>();
    trailLayer->layerName = "Top";
    // An absolute order, with no base canvas involved; 7 puts the trail above the particles at 6.
    trailLayer->sortingOrder = 7;

    // The trail's object moves one unit before each frame, because a trail needs a path to have
    // something to draw.
    for (int i = 0; i < 3; ++i) {
        streak->transform().setPosition({static_cast<float>(i), 0, 10});
        engine.frame(kFrame);
    }
    EXPECT_EQ(particles->sortingOrder(), 6);
    EXPECT_EQ(particles->sortingLayerName(), "Top");
    EXPECT_EQ(sprite->sortingOrder(), 4);
    EXPECT_EQ(sprite->sortingLayerName(), "Top");
    EXPECT_EQ(trail->sortingOrder(), 7);
    EXPECT_EQ(trail->sortingLayerName(), "Top");

    Strings drawn;
    // An item without a renderer stands for a canvas and is named through its layer, which must
    // also be a Behaviour for the cast to give an object. Expected orders are 4, 5, 6 and 7, all
    // in layer "Top".
    for (const RenderItem& item : RenderQueue::build(engine.world(), {0, 0, 0}).items)
        if (item.pass == RenderItem::Pass::Sorted)
            drawn.push_back(item.renderer
                                ? item.renderer->gameObject().name()
                                : dynamic_cast<Behaviour*>(item.layer)->gameObject().name());
    EXPECT_EQ(drawn, (Strings{"Icon", "Popup", "Sparks", "Streak"}));
}

TEST_F(LayerWithCanvasTest, WithoutWhatTheyActOnTheAdaptersLeaveTheSortingAlone) {
    // The capture has to exist before the frame below, since the messages are logged while the
    // components start.
    log::Capture log;
    auto* layer = badge->addComponent<CanvasLayerWithCanvas>();

    GameObject* sparks = engine.world().createObject("Sparks");
    auto* particles = sparks->addComponent<ParticleSystem>();
    // An order other than the one the component would set, so that an unwanted change shows up.
    particles->setSortingOrder(3);
    sparks->addComponent<ParticalLayerWithCanvas>();

    GameObject* bare = engine.world().createObject("Bare");
    // This object has a base canvas but no particle system, the opposite of "Sparks", and stays
    // silent; the trail component beside it does report its missing renderer.
    bare->addComponent<ParticalLayerWithCanvas>()->baseCanvas = base;
    bare->addComponent<TrailLayer>()->layerName = "Top";

    engine.frame(kFrame);
    EXPECT_EQ(badge->getComponent<Canvas>(), nullptr) << "no canvas without a base to sort by";
    EXPECT_EQ(particles->sortingOrder(), 3);
    EXPECT_TRUE(log.contains("CanvasLayerWithCanvas on 'Badge' has no baseCanvas"));
    EXPECT_TRUE(log.contains("ParticalLayerWithCanvas on 'Sparks' has no baseCanvas"));
    EXPECT_FALSE(log.contains("'Bare' has no baseCanvas"))
        << "an object without particles is simply skipped";
    EXPECT_TRUE(log.contains("TrailLayer on 'Bare' has no trail renderer"));

    // A failed start is not final: once the base is set, a call by hand adds the canvas and sorts
    // it at 5 + 1 = 6.
    layer->baseCanvas = base;
    layer->updateLayer();
    EXPECT_EQ(badge->getComponent<Canvas>()->sortingOrder(), 6);
}

}  // namespace
