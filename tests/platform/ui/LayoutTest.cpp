/*
 * Checks where rectangles land on an 800x600 screen for given anchors, pivots, offsets, scales and
 * rotations. Tests set up a RectTransform below a root canvas and read back screenRect, whose x
 * and y are the lower-left corner, with y pointing up. The size is the parent's size times the
 * distance between the anchors, plus sizeDelta; the anchored position then places the pivot
 * relative to the anchors. The tests call no layout pass: a read reflects the fields, parents and
 * screen size at that moment.
 */
#include "UiFixture.h"

using namespace gs;
using namespace gs::test;

namespace {

struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // on the 800x600 screen
};

void expectRect(Rect actual, Rect expected, const char* name) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << name;
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << name;
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << name;
}

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, AnchorsPivotAndOffsetsPlaceTheRectangleInTheScreen) {
    // Stretched with margins: 800 - 20 = 780 and 600 - 40 = 560, centred, so the corner is (10,
    // 20). Upper-right corner: the pivot sits at (795, 595), and 50 back from it is (745, 545).
    // Pivot off the anchor: the upper-left corner sits at the centre (400, 300), so the rectangle
    // reaches down to y = 250.
    const LayoutCase cases[] = {
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {350, 275, 100, 50}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         {10, 20, 780, 560}},
        {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}, {745, 545, 50, 50}},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 40}, {0, 10, 800, 40}},
        {"pivot off the anchor",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 1},
         {0, 0},
         {100, 50},
         {400, 250, 100, 50}},
    };
    GameObject* root = makeCanvas("Canvas", 0);
    for (const auto& c : cases) {
        GameObject* o = engine.world().createObject(c.name, root);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.sizeDelta;
        rt->setAnchoredPosition(c.anchoredPosition);
        expectRect(rt->screenRect(), c.expected, c.name);
    }
}

TEST_F(LayoutTest, RootCanvasCoversTheScreenAndChildrenFollowAResize) {
    GameObject* root = makeCanvas("Canvas", 0);
    expectRect(root->getComponent<RectTransform>()->screenRect(), {0, 0, 800, 600}, "root");

    GameObject* bar = engine.world().createObject("Bar", root);
    auto* rt = bar->addComponent<RectTransform>();
    // Anchored along the top edge with the pivot on it, the bar hangs down by 80: its lower edge
    // is at 600 - 80 = 520, and at 500 - 80 = 420 after the resize.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 80};
    expectRect(rt->screenRect(), {0, 520, 800, 80}, "top bar");

    Screen::setSize(1000, 500);
    expectRect(rt->screenRect(), {0, 420, 1000, 80}, "top bar after resize");
}

TEST_F(LayoutTest, NestedRectanglesLayOutInTheirParent) {
    GameObject* root = makeCanvas("Canvas", 0);
    GameObject* panel = makeBox("Panel", root, {100, 100, 200, 200});
    GameObject* dot = engine.world().createObject("Dot", panel);
    auto* rt = dot->addComponent<RectTransform>();
    rt->sizeDelta = {20, 20};  // centred anchors and pivot by default
    // The panel's centre is (200, 200), less half of 20 on each axis.
    expectRect(rt->screenRect(), {190, 190, 20, 20}, "centre of the panel");

    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0.5f};
    // With no sizeDelta the rectangle equals the area between the anchors: the panel's full width
    // of 200 and half its height.
    rt->sizeDelta = {0, 0};
    expectRect(rt->screenRect(), {100, 100, 200, 100}, "lower half of the panel");
}

TEST_F(LayoutTest, SettingOneOffsetKeepsTheOppositeCorner) {
    GameObject* root = makeCanvas("Canvas", 0);
    GameObject* o = engine.world().createObject("Panel", root);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    // An off-centre pivot, because moving one edge changes both size and anchored position, and a
    // setter that assumed a centred pivot would shift the opposite edge.
    rt->pivot = {0.25f, 0.75f};
    rt->setOffsetMin({10, 20});
    // The right edge is 800 - 30 = 770 and the top 600 - 40 = 560. From (10, 20) that leaves
    // 760x540, so the first offset must survive this call.
    rt->setOffsetMax({-30, -40});
    expectRect(rt->screenRect(), {10, 20, 760, 540}, "both offsets");

    // Lifting the bottom edge (a banner below it) leaves the top edge where it was.
    rt->setOffsetMin({rt->offsetMin().x, rt->offsetMin().y + 160});
    // From 180 up to the unchanged top at 560 leaves a height of 380.
    expectRect(rt->screenRect(), {10, 180, 760, 380}, "bottom edge lifted");
    EXPECT_NEAR(rt->offsetMax().y, -40, 1e-4f);
    EXPECT_NEAR(rt->offsetMin().y, 180, 1e-4f);
}

TEST_F(LayoutTest, ScaleAndRotationActAboutThePivot) {
    GameObject* root = makeCanvas("Canvas", 0);
    GameObject* o = engine.world().createObject("Badge", root);
    auto* rt = o->addComponent<RectTransform>();
    rt->sizeDelta = {100, 50};
    o->transform().setLocalScale({2, 2, 1});
    // The rectangle grows about its pivot at (400, 300), so 200x100 starts at (300, 250).
    expectRect(rt->screenRect(), {300, 250, 200, 100}, "scaled twice");

    o->transform().setLocalScale({1, 1, 1});
    o->transform().setLocalEulerAngles({0, 0, 90});
    expectRect(rt->screenRect(), {375, 250, 50, 100}, "quarter turn");
    // (400, 340) is inside only after the turn and (440, 300) only before it, so a hit test that
    // ignored the rotation would fail both checks.
    EXPECT_TRUE(rt->containsScreenPoint({400, 340}));
    EXPECT_FALSE(rt->containsScreenPoint({440, 300}));

    o->transform().setLocalScale({0, 0, 1});
    // The tested point is the pivot itself, the one place the collapsed rectangle still occupies.
    EXPECT_FALSE(rt->containsScreenPoint({400, 300})) << "a rectangle scaled to nothing";
}

// Screen markers are placed by writing a screen point into the transform's world position;
// with the marker anchored to the lower-left of a full-screen parent the point is where the
// marker shows.
TEST_F(LayoutTest, WorldPositionOfALowerLeftAnchoredMarkerIsItsScreenPoint) {
    GameObject* root = makeCanvas("Canvas", 0);
    GameObject* layer = engine.world().createObject("Markers", root);
    auto* lrt = layer->addComponent<RectTransform>();
    lrt->anchorMin = {0, 0};
    lrt->anchorMax = {1, 1};
    lrt->sizeDelta = {0, 0};
    GameObject* marker = engine.world().createObject("Marker", layer);
    auto* rt = marker->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = {40, 40};

    // The z of 35 plays no part in the screen rectangle. The default pivot is the middle, so the
    // rectangle's centre is the point written here.
    marker->transform().setPosition({620, 180, 35});
    Rect r = rt->screenRect();
    EXPECT_NEAR(r.center().x, 620, 1e-3f);
    EXPECT_NEAR(r.center().y, 180, 1e-3f);
}

TEST_F(LayoutTest, ScreenPositionPutsThePivotAtAPointWhateverTheParents) {
    GameObject* root = makeCanvas("Canvas", 0);
    GameObject* panel = makeBox("Panel", root, {100, 50, 300, 200});
    // Uneven scale and a turn on the parent: the screen point has to be taken back through both to
    // find the anchored position.
    panel->transform().setLocalScale({2, 0.5f, 1});
    panel->transform().setLocalEulerAngles({0, 0, 30});
    GameObject* marker = engine.world().createObject("Marker", panel);
    auto* rt = marker->addComponent<RectTransform>();
    rt->anchorMin = {1, 1};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {40, 40};

    rt->setScreenPosition({620, 180});
    EXPECT_NEAR(rt->screenPosition().x, 620, 1e-2f);
    EXPECT_NEAR(rt->screenPosition().y, 180, 1e-2f);
    // The pivot is in the middle, so the box round the slanted marker is still centred on it.
    EXPECT_NEAR(rt->screenRect().center().x, 620, 1e-2f);

    // Taken before the parent collapses, since the setter has to keep this value when it cannot
    // convert the point.
    const Vec2 before = rt->anchoredPosition();
    panel->transform().setLocalScale({0, 0, 1});
    rt->setScreenPosition({10, 10});
    EXPECT_EQ(rt->anchoredPosition(), before) << "a parent scaled to nothing has no inverse";
}

}  // namespace
