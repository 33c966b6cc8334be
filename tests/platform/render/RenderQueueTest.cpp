/*
 * Builds small scenes and checks the list that RenderQueue::build returns: which objects enter it
 * and in what sequence, compared by object name. The fixture's helpers create an object at a depth
 * on the z axis and hand back its component, so a test can adjust it before order() builds the
 * queue from the origin. Sorting layer names are static state, so they are set before each test
 * and reset after it. The last test leaves the queue aside and checks a sprite's quad and texture
 * corners.
 */
#include "platform/engine/Engine.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/SortingLayers.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/UiLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gs;

namespace {

// A UI layer as the canvases present themselves to the draw order.
class FakeLayer : public Behaviour, public UiLayer {
    GS_COMPONENT(FakeLayer)
public:
    FakeLayer() = default;
    FakeLayer(const FakeLayer&) = default;
    // The defaults make a root overlay, which lands after the scene renderers. Setting withCamera
    // sorts it in among them, and clearing root takes it out of the queue.
    bool root = true, withCamera = false;
    std::string layer = "Default";
    int order = 0;
    bool isSortingLayerRoot() const override { return root; }
    std::string_view sortingLayerName() const override { return layer; }
    int sortingOrder() const override { return order; }
    bool sortsWithScene() const override { return withCamera; }
    // Farther than the objects placed here, whose depths reach 60.
    float sortDistance() const override { return 100; }
};

class RenderQueueTest : public testing::Test {
protected:
    // Listed from lowest to highest: Effects draws over Default, and Top over both.
    void SetUp() override { SortingLayers::setNames({"Default", "Effects", "Top"}); }
    void TearDown() override { SortingLayers::reset(); }

    GameObject* place(const std::string& name, float z) {
        GameObject* o = engine.world().createObject(name);
        o->transform().setPosition({0, 0, z});
        return o;
    }
    MeshRenderer* mesh(const std::string& name, float z, bool transparent = false) {
        GameObject* o = place(name, z);
        // The mesh has no vertices, yet its object is queued. A renderer with no filter beside it
        // is left out.
        o->addComponent<MeshFilter>()->setMesh(std::make_shared<Mesh>());
        auto* r = o->addComponent<MeshRenderer>();
        Asset<Material> m;
        m.ptr = std::make_shared<Material>();
        m.ptr->transparent = transparent;
        r->setMaterials({m});
        return r;
    }
    SpriteRenderer* sprite(const std::string& name, float z, int order,
                           const std::string& layer = "Default") {
        auto* r = place(name, z)->addComponent<SpriteRenderer>();
        Asset<Sprite> s;
        s.ptr = std::make_shared<Sprite>(nullptr, Rect{0, 0, 1, 1});
        r->setSprite(s);
        r->setSortingOrder(order);
        r->setSortingLayerName(layer);
        return r;
    }
    FakeLayer* layer(const std::string& name, int order, bool withCamera) {
        auto* l = place(name, 0)->addComponent<FakeLayer>();
        l->order = order;
        l->withCamera = withCamera;
        return l;
    }

    // An item holds either a renderer or a UI layer. UiLayer itself has no game object, so the
    // layer is cast across to Behaviour, which works because FakeLayer derives from both.
    std::vector<std::string> order() {
        std::vector<std::string> names;
        for (const RenderItem& i : RenderQueue::build(engine.world(), {0, 0, 0}).items)
            names.push_back(i.renderer ? i.renderer->gameObject().name()
                                       : dynamic_cast<Behaviour*>(i.layer)->gameObject().name());
        return names;
    }

    Engine engine;
};

// Creation order differs from the expected order, so the result has to come from sorting. The
// layer is compared before the order, which puts Spark at -100 on Top after Flash at 5 on Default.
// Hud's -10 does not matter, since it does not sort with the scene.
TEST_F(RenderQueueTest, OpaqueThenSortedThenOverlayLayers) {
    layer("Hud", -10, false);
    sprite("FarSprite", 50, 0);
    mesh("FarRock", 40);
    mesh("NearRock", 5);
    mesh("Glass", 10, true);
    sprite("NearSprite", 3, 0);
    sprite("Flash", 60, 5);
    layer("Dialog", 3, true);
    sprite("Spark", 1, -100, "Top");
    EXPECT_EQ(order(),
              (std::vector<std::string>{"NearRock", "FarRock",               // opaque, near first
                                        "FarSprite", "Glass", "NearSprite",  // order 0, far first
                                        "Dialog", "Flash",                   // orders 3 and 5
                                        "Spark",                             // a higher layer
                                        "Hud"}));                            // over everything
}

TEST_F(RenderQueueTest, ParticlesRaisedAboveACameraCanvasDrawOverIt) {
    FakeLayer* dialog = layer("Dialog", 5, true);
    GameObject* fx = place("Confetti", 2);
    auto* ps = fx->addComponent<ParticleSystem>();
    ps->bursts = {{0, 3}};
    // Simulating past time 0 lets the burst happen, so the system has something to draw.
    ps->simulate(0.1f);
    EXPECT_EQ(order(), (std::vector<std::string>{"Confetti", "Dialog"}));
    ps->setSortingOrder(dialog->order + 1);
    EXPECT_EQ(order(), (std::vector<std::string>{"Dialog", "Confetti"}));
    ps->setSortingLayerName("Effects");
    // Even -50 stays above the dialog's 5, because Effects is a higher layer than Default.
    ps->setSortingOrder(-50);
    EXPECT_EQ(order(), (std::vector<std::string>{"Dialog", "Confetti"}));
}

TEST_F(RenderQueueTest, NothingToDrawIsLeftOut) {
    place("Empty", 1)->addComponent<MeshRenderer>();
    place("NoSprite", 1)->addComponent<SpriteRenderer>();
    auto* ps = place("Idle", 1)->addComponent<ParticleSystem>();
    // Stopped before anything has been emitted, the system has no particles to queue.
    ps->stop(true);
    layer("Nested", 0, false)->root = false;
    sprite("Hidden", 1, 0)->setEnabled(false);
    sprite("Off", 1, 0)->gameObject().setActive(false);
    EXPECT_TRUE(order().empty());
}

TEST_F(RenderQueueTest, SpriteQuadsSizeByPixelsPerUnitAboutThePivot) {
    auto tex = std::make_shared<Texture>(64, 32, std::vector<uint8_t>(64 * 32 * 4));
    auto* r = place("Soldier", 0)->addComponent<SpriteRenderer>();
    Asset<Sprite> s;
    // The 32 by 32 pixel rect at 16 pixels per unit makes a quad of 2 by 2 units. The pivot at
    // half the width and the bottom edge puts x in -1..1 and y in 0..2.
    s.ptr = std::make_shared<Sprite>(tex, Rect{32, 0, 32, 32}, Vec2{0.5f, 0}, 16);
    r->setSprite(s);
    Vec3 corners[4];
    r->localCorners(corners);
    EXPECT_EQ(corners[0], (Vec3{-1, 0, 0}));
    EXPECT_EQ(corners[2], (Vec3{1, 2, 0}));
    Vec2 uv[4];
    r->uvCorners(uv);
    // The rect starts at pixel 32 of 64, so u runs from 0.5 to 1, and it spans the full height, so
    // v runs from 0 to 1. Corner 0 is the lower left and corner 2 the upper right.
    EXPECT_EQ(uv[0], (Vec2{0.5f, 0}));
    EXPECT_EQ(uv[2], (Vec2{1, 1}));
    r->setFlipX(true);
    r->uvCorners(uv);
    EXPECT_EQ(uv[0], (Vec2{1, 0})) << "a flip mirrors the picture";
    r->localCorners(corners);
    EXPECT_EQ(corners[0], (Vec3{-1, 0, 0})) << "and leaves the quad";
}

}  // namespace
