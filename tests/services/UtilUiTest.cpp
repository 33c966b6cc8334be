/*
 * Checks the Util helpers that change live UI components, on objects in a real engine world. The
 * fixture builds a canvas with a panel of known size and place, and each test hangs its own object
 * below that panel. Results are read back through the components themselves, as sizes, screen
 * positions and mesh colours.
 */
#include "services/Util.h"

#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace gs;

namespace {

class UtilUiTest : public testing::Test {
protected:
    void SetUp() override {
        Screen::setSize(800, 600);
        canvas = engine.world().createObject("Canvas");
        canvas->addComponent<RectTransform>();
        canvas->addComponent<Canvas>();
        // A 400 x 300 panel whose lower-left corner is at (100, 50) on the screen.
        panel = engine.world().createObject("Panel", canvas);
        auto* rt = panel->addComponent<RectTransform>();
        // With both anchors on one point, sizeDelta is the panel's size itself, which gives the
        // tests a fixed parent of 400 x 300.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->sizeDelta = {400, 300};
        rt->setAnchoredPosition({100, 50});
    }
    // The screen size is static and outlives this fixture's engine, so it must not stay at 800 x
    // 600 for later tests.
    void TearDown() override { Screen::setSize(1280, 720); }

    Engine engine;
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
};

// Between spread anchors, sizeDelta is added to the parent's span. The "stretched" box starts 400
// - 20 = 380 wide, and reaching 300 takes a sizeDelta of -100, not 300.
TEST_F(UtilUiTest, SetRectTransformSizeKeepsThePivotPoint) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, position, newSize;
    };
    for (const Case& c : {
             Case{"anchored together",
                  {0.5f, 0.5f},
                  {0.5f, 0.5f},
                  {0.25f, 0.75f},
                  {100, 100},
                  {10, -20},
                  {140, 60}},
             Case{"stretched", {0, 0}, {1, 1}, {0.5f, 0}, {-20, -20}, {0, 0}, {300, 200}},
             Case{"stretched one way", {0, 0.5f}, {1, 0.5f}, {1, 1}, {-40, 80}, {5, 5}, {500, 10}},
             Case{"same size", {0, 0}, {0, 0}, {0.5f, 0.5f}, {80, 40}, {40, 20}, {80, 40}},
         }) {
        SCOPED_TRACE(c.name);
        GameObject* o = engine.world().createObject("Box", panel);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.sizeDelta;
        rt->setAnchoredPosition(c.position);
        // Taken before the resize, since the pivot's place on screen is what must survive it.
        const Vec2 pivotOnScreen = rt->screenPosition();

        Util::SetRectTransformSize(*rt, c.newSize);
        EXPECT_NEAR(rt->size().x, c.newSize.x, 1e-3f);
        EXPECT_NEAR(rt->size().y, c.newSize.y, 1e-3f);
        EXPECT_NEAR(rt->screenPosition().x, pivotOnScreen.x, 1e-3f);
        EXPECT_NEAR(rt->screenPosition().y, pivotOnScreen.y, 1e-3f);
        EXPECT_EQ(rt->anchorMin, c.anchorMin) << "the anchors stay";
        EXPECT_EQ(rt->anchorMax, c.anchorMax);
    }
}

TEST_F(UtilUiTest, SetImageAlphaKeepsTheColourAndRebuildsTheImage) {
    GameObject* o = engine.world().createObject("Icon", panel);
    auto* image = o->addComponent<Image>();
    image->setColor({0.2f, 0.4f, 0.6f, 1});
    // The mesh is read once while the image is opaque, so a mesh left over from before the alpha
    // change would fail the last check.
    EXPECT_EQ(image->mesh().vertices[0].color.a, 255);

    Util::setImageAlpha(*image, 0.25f);
    EXPECT_EQ(image->color(), (Color{0.2f, 0.4f, 0.6f, 0.25f}));
    EXPECT_EQ(image->mesh().vertices[0].color, Color32::from({0.2f, 0.4f, 0.6f, 0.25f}));
}

}  // namespace
