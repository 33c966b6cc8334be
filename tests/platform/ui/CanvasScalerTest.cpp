/*
 * Checks how a canvas scaler turns a screen in pixels into a canvas in layout units, and what that
 * does to rectangles, pointer hits, text and safe-area insets. Each test builds a canvas through
 * the fixture, changes the screen with Screen::setSize and then reads scale factors and rectangles
 * straight back without running a frame, so the results have to follow the screen at the moment
 * they are read. Layout rectangles are in units and screen rectangles in pixels, with y up from
 * the lower left, and the scale factor is the pixels per unit between them. The screen's insets
 * and the text's glyph source are shared static state, so the fixture resets them after each test.
 */
#include "UiFixture.h"

#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <set>

using namespace gs;
using namespace gs::test;

namespace {

// The checks are non-fatal, so one wrong rectangle reports each side that is off, and the name
// tells which case it came from.
void expectRect(Rect actual, Rect expected, const std::string& name) {
    EXPECT_NEAR(actual.x, expected.x, 1e-2f) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-2f) << name;
    EXPECT_NEAR(actual.width, expected.width, 1e-2f) << name;
    EXPECT_NEAR(actual.height, expected.height, 1e-2f) << name;
}

// Glyphs of a fixed advance, half the pixel size, that remember the sizes they were asked at.
class SizeProbe final : public Text::GlyphSource {
public:
    // The method is const, which is why the set it records into is mutable. A set keeps one entry
    // per distinct size, so comparing it with a single value shows that no glyph was asked for at
    // another size.
    Text::Glyph glyph(char32_t, int size, std::string_view) const override {
        sizes.insert(size);
        const float s = static_cast<float>(size);
        return {s * 0.5f, {s * 0.5f, s}, {}, true};
    }
    float lineHeight(int size, std::string_view) const override { return static_cast<float>(size); }
    mutable std::set<int> sizes;
};

class CanvasScalerTest : public UiTest {
protected:
    // A test's glyph source is a local of the test body and no longer exists here, so the static
    // pointer is cleared before the base class tears down the objects. Insets left set would shift
    // the layouts of the next test in the same process.
    void TearDown() override {
        Text::setGlyphSource(nullptr);
        Screen::setReportedSafeAreaInsets({});
        Screen::setSafeAreaInsetsOverride(std::nullopt);
        UiTest::TearDown();
    }
    // Leaves turnWithScreen at its default; the safe-area test counts on that being on, since its
    // reference stands up with the phone.
    CanvasScaler* scaled(GameObject* canvas, CanvasScaler::Mode mode, Vec2 reference,
                         float match = 0) {
        auto* s = canvas->addComponent<CanvasScaler>();
        s->mode = mode;
        s->referenceResolution = reference;
        s->match = match;
        return s;
    }
    // Both anchors are the same point, so sizeDelta is the whole size rather than an addition to a
    // stretched one. The position is the offset from that anchor to the pivot, in layout units.
    RectTransform* child(GameObject* parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 at,
                         Vec2 size) {
        GameObject* o = engine.world().createObject(name, parent);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->pivot = pivot;
        rt->sizeDelta = size;
        rt->setAnchoredPosition(at);
        return rt;
    }
};

TEST_F(CanvasScalerTest, EachRuleGivesTheRootCanvasTheScreenInLayoutUnits) {
    using M = CanvasScaler::Mode;
    struct Case {
        const char* name;
        M mode;
        Vec2 reference;
        float match;
        bool turn;
        int width, height;
        float scale;
    };
    // Expand takes the smaller of the two ratios of screen to reference, Shrink the larger. The
    // tall phone gives 2400/1280 = 1.875 and 1080/720 = 1.5, hence 1.5. Half way between matching
    // width and height, the ratios 4 and 1 give 2, their geometric mean, where a plain average
    // would give 2.5.
    const Case cases[] = {
        {"the reference screen itself", M::Expand, {1280, 720}, 0, true, 1280, 720, 1},
        {"twice the reference", M::Expand, {1280, 720}, 0, true, 2560, 1440, 2},
        {"a tall phone: the reference fits across",
         M::Expand,
         {1280, 720},
         0,
         true,
         2400,
         1080,
         1.5f},
        {"standing up, the reference stands up too",
         M::Expand,
         {1280, 720},
         0,
         true,
         1080,
         2400,
         1.5f},
        {"standing up, not turned: the width of a landscape layout fits",
         M::Expand,
         {1280, 720},
         0,
         false,
         1080,
         2400,
         1080.0f / 1280},
        {"a tablet: the width fits, the rest grows the height",
         M::Expand,
         {1280, 720},
         0,
         true,
         2732,
         2048,
         2732.0f / 1280},
        {"shrink covers the screen", M::Shrink, {1280, 720}, 0, true, 2732, 2048, 2048.0f / 720},
        {"match the width", M::MatchWidthOrHeight, {1280, 720}, 0, false, 2560, 720, 2},
        {"match the height", M::MatchWidthOrHeight, {1280, 720}, 1, false, 2560, 720, 1},
        {"half way, on a logarithmic scale",
         M::MatchWidthOrHeight,
         {1280, 720},
         0.5f,
         false,
         5120,
         720,
         2},
        {"constant pixel size", M::ConstantPixelSize, {1280, 720}, 0, true, 2560, 1440, 1},
        {"a reference of nothing is no rule", M::Expand, {0, 720}, 0, true, 2560, 1440, 1},
    };
    GameObject* root = makeCanvas("Canvas", 0);
    CanvasScaler* scaler = root->addComponent<CanvasScaler>();
    RectTransform* rt = root->getComponent<RectTransform>();
    Canvas* canvas = root->getComponent<Canvas>();
    // One scaler serves all the cases, so each sets every field and inherits nothing from the case
    // before.
    for (const Case& c : cases) {
        scaler->mode = c.mode;
        scaler->referenceResolution = c.reference;
        scaler->match = c.match;
        scaler->turnWithScreen = c.turn;
        Screen::setSize(c.width, c.height);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.name;
        // The root's own rectangle is centred on its origin. For the tall phone, 2400x1080 at 1.5
        // is 1600x720 units starting at (-800, -360).
        expectRect(rt->rect(),
                   {-c.width / c.scale / 2, -c.height / c.scale / 2, c.width / c.scale,
                    c.height / c.scale},
                   c.name);
        expectRect(rt->screenRect(), {0, 0, float(c.width), float(c.height)}, c.name);
    }
}

TEST_F(CanvasScalerTest, ALayoutKeepsItsProportionsAndPointersFindItOnEveryScreen) {
    GameObject* root = makeCanvas("Canvas", 0);
    scaled(root, CanvasScaler::Mode::Expand, {1280, 720});
    RectTransform* corner = child(root, "Corner", {1, 1}, {1, 1}, {-20, -20}, {100, 100});
    RectTransform* centre = child(root, "Centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400});
    RectTransform* button =
        child(&centre->gameObject(), "Button", {0.5f, 0}, {0.5f, 0}, {0, 20}, {200, 100});

    Screen::setSize(2560, 1440);
    // At scale 2 the 20 unit margin and 100 unit side become 40 and 200 pixels, so the left edge
    // lies 240 pixels in from the right.
    expectRect(corner->screenRect(), {2560 - 240, 1440 - 240, 200, 200}, "corner, doubled");
    expectRect(centre->screenRect(), {1280 - 600, 720 - 400, 1200, 800}, "centre, doubled");
    // The button hangs from the bottom middle of its parent, whose lower edge is at 720 - 400 =
    // 320. Its 20 units add 40 pixels, putting its own lower edge at 360.
    expectRect(button->screenRect(), {1280 - 200, 720 - 400 + 40, 400, 200}, "button, doubled");
    // One pixel either side of that edge shows that hits are tested in screen pixels, not layout
    // units.
    EXPECT_TRUE(button->containsScreenPoint({1280, 720 - 400 + 41}));
    EXPECT_FALSE(button->containsScreenPoint({1280, 720 - 400 + 39}));

    // A screen marker follows a screen point in pixels whatever the scale.
    corner->setScreenPosition({1000, 500});
    EXPECT_NEAR(corner->screenPosition().x, 1000, 1e-2f);
    EXPECT_NEAR(corner->screenPosition().y, 500, 1e-2f);
}

TEST_F(CanvasScalerTest, TextIsSetAtTheSizeItShowsAndRebuiltWhenTheScreenChanges) {
    SizeProbe probe;
    Text::setGlyphSource(&probe);
    GameObject* root = makeCanvas("Canvas", 0);
    scaled(root, CanvasScaler::Mode::Expand, {1280, 720});
    GameObject* o = engine.world().createObject("Label", root);
    auto* rt = o->addComponent<RectTransform>();
    rt->sizeDelta = {200, 40};
    auto* text = o->addComponent<Text>();
    text->setFontSize(20);
    text->setText("abcd");
    text->setAlignment(Text::Alignment::MiddleCenter);

    struct Case {
        int width, height, px;
    };
    // On 800x480 the width decides: 800/1280 = 0.625, and 20 * 0.625 = 12.5 is rounded up to 13.
    for (const Case& c : {Case{1280, 720, 20}, Case{3840, 2160, 60}, Case{800, 480, 13}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::setSize(c.width, c.height);
        probe.sizes.clear();
        // Taken after the screen has changed and before mesh() is called, because the rebuild
        // happens on that call.
        const int builds = text->rebuildCount();
        const UiMesh& mesh = text->mesh();
        EXPECT_EQ(text->rebuildCount(), builds + 1) << "a new screen rebuilds the glyphs";
        EXPECT_EQ(probe.sizes, std::set<int>{c.px}) << "set in whole pixels at the shown size";
        // Four glyphs of half the size across, measured back in layout units.
        const float k = root->getComponent<Canvas>()->scaleFactor();
        const Rect bounds = text->textBounds();
        // Rounding to whole pixels shows up in the units: at 13 pixels the four glyphs are 26
        // pixels wide, or 41.6 units at 0.625, and the height is 20.8 units rather than 20.
        EXPECT_NEAR(bounds.width, 4 * c.px * 0.5f / k, 1e-3f);
        EXPECT_NEAR(bounds.height, c.px / k, 1e-3f);
        // Four vertices to a glyph. The check is fatal because the lines below index into the
        // mesh.
        ASSERT_EQ(mesh.vertices.size(), 16u);
        // On the screen each glyph's quad is exactly as many pixels as it was set in.
        const Mat4 m = rt->localToScreen();
        // Vertices 0 and 2 are opposite corners of the first quad, lower and upper, so the
        // difference in y is its height.
        const float shown = m.transformPoint(mesh.vertices[2].position).y -
                            m.transformPoint(mesh.vertices[0].position).y;
        EXPECT_NEAR(shown, c.px, 1e-2f);
        text->mesh();
        EXPECT_EQ(text->rebuildCount(), builds + 1) << "the same screen again costs nothing";
    }
}

TEST_F(CanvasScalerTest, ObjectsKeptInTheSafeAreaClearTheInsetsAndBackdropsStillFillTheScreen) {
    GameObject* root = makeCanvas("Canvas", 0);
    scaled(root, CanvasScaler::Mode::Expand, {1280, 720});
    GameObject* backdrop = engine.world().createObject("Backdrop", root);
    auto* full = backdrop->addComponent<RectTransform>();
    full->anchorMin = {0, 0};
    full->anchorMax = {1, 1};
    full->sizeDelta = {0, 0};
    RectTransform* pause = child(root, "Pause", {1, 1}, {1, 1}, {-20, -20}, {100, 100});
    pause->keepInSafeArea = true;
    RectTransform* panel = child(root, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400});
    panel->keepInSafeArea = true;
    // The same placement as the pause button without the flag, so any difference between the two
    // comes from the safe area alone.
    RectTransform* free = child(root, "Free", {1, 1}, {1, 1}, {-20, -20}, {100, 100});

    // A phone standing up with a notch of 141 pixels and a home indicator of 102.
    Screen::setSize(1170, 2532);
    // The insets run left, top, right, bottom.
    Screen::setSafeAreaInsetsOverride(SafeAreaInsets{0, 141, 0, 102});
    const Rect safe = Screen::safeArea();
    expectRect(safe, {0, 102, 1170, 2532 - 243}, "safe area");
    // The rule fits the reference, standing up, in the safe area: 720x1280 into 1170x2289.
    const float k = root->getComponent<Canvas>()->scaleFactor();
    EXPECT_NEAR(k, 1170.0f / 720, 1e-4f);
    expectRect(full->screenRect(), {0, 0, 1170, 2532}, "a backdrop covers the notch too");
    // The margin is measured from the safe area's top edge, while the right side, with no inset,
    // stays at the screen's edge.
    expectRect(pause->screenRect(), {1170 - 120 * k, 2532 - 141 - 120 * k, 100 * k, 100 * k},
               "the pause button under the notch");
    EXPECT_NEAR(panel->screenRect().center().y, 102 + 2289 / 2.0f, 1e-2f)
        << "a panel centred in what the insets leave";
    expectRect(free->screenRect(), {1170 - 120 * k, 2532 - 120 * k, 100 * k, 100 * k},
               "an object not kept in the safe area ignores it");

    // Turned to the left, the notch is on the left.
    Screen::setSize(2532, 1170);
    // The insets given for the upright screen turn with it: the top 141 becomes the left and the
    // bottom 102 the right.
    expectRect(Screen::safeArea(), {141, 0, 2532 - 243, 1170}, "turned");
    const float turned = root->getComponent<Canvas>()->scaleFactor();
    EXPECT_NEAR(pause->screenRect().x + pause->screenRect().width, 2532 - 102 - 20 * turned, 1e-2f)
        << "the right-hand inset, once the bottom";
    Screen::setSize(1170, 2532);
    expectRect(Screen::safeArea(), safe, "and back");

    // Without the hand-given insets, the platform's; insets over the whole screen leave an
    // empty safe area at the centre rather than one inside out.
    Screen::setSafeAreaInsetsOverride(std::nullopt);
    Screen::setReportedSafeAreaInsets({10, 20, 30, 40});
    // Four different values pin down which inset belongs to which side.
    expectRect(Screen::safeArea(), {10, 40, 1170 - 40, 2532 - 60}, "reported");
    Screen::setReportedSafeAreaInsets({800, 0, 800, 0});
    // The side insets add up to 1600 on a 1170 wide screen. The height collapses as well, though
    // nothing was taken from it, leaving a point at the screen's centre.
    expectRect(Screen::safeArea(), {585, 1266, 0, 0}, "nothing left");
    // An empty safe area must not bring the scale to zero, since pixels are divided by it to get
    // layout units.
    EXPECT_GT(root->getComponent<Canvas>()->scaleFactor(), 0);
    EXPECT_TRUE(std::isfinite(pause->screenRect().x));
}

}  // namespace
