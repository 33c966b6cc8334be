/*
 * Checks how a full-screen overlay with a hole in it treats touches and drawing. The fixture puts
 * a game canvas at order 0 under a tutorial canvas at order 10; the tests then tap and compare the
 * recorded events, or read the stencil state each graphic would render with. The hole's graphic
 * marks stencil bit 1, and the dimming image, its child, draws where that mark is absent.
 */
#include "tests/platform/ui/UiFixture.h"

#include "ui/Hole.h"
#include "ui/HoleImage.h"

using namespace gs;
using namespace gs::test;

namespace {

using Strings = std::vector<std::string>;

// A button under a full-screen overlay whose dimming image has a hole over the button.
class HoleTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* game = makeCanvas("Game", 0);
        probe(&makeGraphic("Button", game, {100, 100, 200, 100})->gameObject(), "button");
        probe(&makeGraphic("Elsewhere", game, {500, 400, 100, 100})->gameObject(), "elsewhere");

        GameObject* tutorial = makeCanvas("Tutorial", 10);
        // The hole spans x 90 to 310 and y 90 to 210, a margin of 10 around the button, so a tap
        // at (150, 150) falls inside both.
        Image* cutOut = makeGraphic("Hole", tutorial, {90, 90, 220, 120});
        hole = cutOut->gameObject().addComponent<Hole>();
        dim = makeGraphic<HoleImage>("Dim", &cutOut->gameObject(), {0, 0, 0, 0});
        RectTransform* rt = dim->rectTransform();
        // Covers the screen from inside the hole's rectangle.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {0, 0};
        rt->sizeDelta = {800, 600};
        rt->setAnchoredPosition({-90, -90});
        dim->setColor({0, 0, 0, 0.6f});
    }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    Hole* hole = nullptr;
    HoleImage* dim = nullptr;
};

TEST_F(HoleTest, TouchesPassOnlyThroughTheHole) {
    tap(150, 150);
    tap(550, 450);
    EXPECT_EQ(events, (Strings{"button.down", "button.up", "button.click"}))
        << "the overlay swallows the touch outside the hole";

    events.clear();
    hole->setEnabled(false);
    tap(150, 150);
    EXPECT_TRUE(events.empty()) << "without the hole the overlay blocks everywhere";

    events.clear();
    hole->setEnabled(true);
    // The dimming image is a child of this object, so switching it off removes the blocker
    // together with the hole.
    hole->gameObject().setActive(false);
    tap(550, 450);
    EXPECT_EQ(events, (Strings{"elsewhere.down", "elsewhere.up", "elsewhere.click"}))
        << "with the whole overlay gone every touch reaches the game";
}

TEST_F(HoleTest, TheDimmingImageDrawsWhereTheHoleDidNot) {
    StencilState s = dim->stencilForRendering();
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.reference, 1);
    EXPECT_EQ(s.readMask, 1);
    // Keep and a write mask of 0 leave the mark untouched while the image tests it.
    EXPECT_EQ(s.writeMask, 0);
    EXPECT_EQ(s.op, StencilState::Op::Keep);
    EXPECT_EQ(s.compare, StencilState::Compare::NotEqual);
    EXPECT_TRUE(s.writeColor);

    // The hole's own graphic writes the bit the image tests.
    StencilState marks = hole->graphic()->stencilForRendering();
    EXPECT_EQ(marks.reference & 1, 1);
    EXPECT_EQ(marks.op, StencilState::Op::Replace);

    // An image that is not maskable drops the stencil test, hence reference 0.
    dim->maskable = false;
    EXPECT_EQ(dim->stencilForRendering().reference, 0);
    dim->maskable = true;

    // An image that is a mask itself draws as a mask's graphic.
    dim->gameObject().addComponent<Mask>();
    // The qualified call bypasses HoleImage's override, so equality shows that the override hands
    // over to Image once a Mask is present.
    EXPECT_EQ(dim->stencilForRendering(), static_cast<Image*>(dim)->Image::stencilForRendering());
    EXPECT_EQ(dim->stencilForRendering().op, StencilState::Op::Replace);
}

}  // namespace
