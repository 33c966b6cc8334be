/*
 * Checks the vertex effects that draw an outline by repeating a graphic's vertices at offsets
 * around it. Each effect's ModifyVertices grows a list in place: the outline copies come first, in
 * a fixed order, and the untouched original comes last. Most tests call it directly on a square of
 * four vertices and compare copies by index, while the last one lets an Image run its effects
 * during a mesh rebuild, where each enabled effect multiplies the output of the one before it.
 */
#include "tests/platform/ui/UiFixture.h"

#include "ui/BoxOutline.h"
#include "ui/CircleOutline.h"
#include "ui/Outline8.h"

#include <cmath>
#include <functional>
#include <numbers>

using namespace gs;
using namespace gs::test;

namespace {

// Four vertices of a 10 x 10 square at the origin, half transparent.
std::vector<UiVertex> square() {
    std::vector<UiVertex> v;
    for (Vec2 p : {Vec2{0, 0}, Vec2{0, 10}, Vec2{10, 10}, Vec2{10, 0}})
        v.push_back({{p.x, p.y, 0}, {10, 20, 30, 128}, {p.x / 10, p.y / 10}});
    return v;
}

// Copies are stored back to back, so copy 2 of the four-vertex square starts at index 8. The list
// must hold at least (copy + 1) * 4 vertices, as nothing here checks its length. Only x and y are
// compared.
void expectOffset(const std::vector<UiVertex>& list, size_t copy, Vec2 offset) {
    SCOPED_TRACE(testing::Message() << "copy " << copy);
    const std::vector<UiVertex> original = square();
    for (size_t i = 0; i < original.size(); ++i) {
        const UiVertex& v = list[copy * original.size() + i];
        EXPECT_NEAR(v.position.x, original[i].position.x + offset.x, 1e-4f);
        EXPECT_NEAR(v.position.y, original[i].position.y + offset.y, 1e-4f);
    }
}

class OutlineTest : public UiTest {
protected:
    // An effect on an object without a graphic: its settings change nothing else.
    template <class Effect>
    Effect* effect() {
        return engine.world().createObject("Effect")->addComponent<Effect>();
    }
    // Also fills `image`, which stays null in tests that do not call this.
    template <class Effect>
    Effect* onImage() {
        image = makeGraphic("Label", makeCanvas("HUD", 0), {0, 0, 100, 20});
        return image->gameObject().addComponent<Effect>();
    }
    Image* image = nullptr;
};

TEST_F(OutlineTest, FinalVertexCounts) {
    struct Case {
        const char* name;
        std::function<ModifiedShadow*()> make;
        size_t vertices;
    };
    // A half count of n gives 2n + 1 samples on that axis. The original takes the place of the
    // centre sample, so 2 by 1 yields 5 * 3 = 15 squares, or 60 vertices.
    auto box = [this](int hx, int hy) {
        auto* b = effect<BoxOutline>();
        b->setHalfSampleCountX(hx);
        b->setHalfSampleCountY(hy);
        return b;
    };
    // Ring k holds first + (k - 1) * increment copies. With 4 rings, first 3 and increment 5, that
    // is 3, 8, 13 and 18.
    auto circle = [this](int c, int first, int increment) {
        auto* o = effect<CircleOutline>();
        o->setCircleCount(c);
        o->setFirstSample(first);
        o->setSampleIncrement(increment);
        return o;
    };
    // Each case builds its own effect, so settings do not carry over. The circle's default of 44
    // is 4 * (1 + 4 + 6): the original and two rings.
    const Case cases[] = {
        {"box 2 x 1", [&] { return box(2, 1); }, 4 * 5 * 3},
        {"box default", [&] { return effect<BoxOutline>(); }, 4 * 3 * 3},
        {"box 20 x 20", [&] { return box(20, 20); }, 4 * 41 * 41},
        {"outline8", [&] { return effect<Outline8>(); }, 36},
        {"circle default", [&] { return effect<CircleOutline>(); }, 44},
        {"circle 1 ring", [&] { return circle(1, 4, 2); }, 4 * (1 + 4)},
        {"circle 3 rings", [&] { return circle(3, 2, 1); }, 4 * (1 + 2 + 3 + 4)},
        {"circle 4 rings", [&] { return circle(4, 3, 5); }, 4 * (1 + 3 + 8 + 13 + 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UiVertex> list = square();
        c.make()->ModifyVertices(list);
        // Fatal on a mismatch, because the loop below indexes back from the end of the list.
        ASSERT_EQ(list.size(), c.vertices);
        // The graphic itself ends up last, drawn over every outline copy.
        const std::vector<UiVertex> original = square();
        for (size_t i = 0; i < 4; ++i) {
            const UiVertex& v = list[list.size() - 4 + i];
            EXPECT_EQ(v.position, original[i].position);
            EXPECT_EQ(v.color, original[i].color);
        }
    }
}

TEST_F(OutlineTest, Outline8CopiesSitOnTheGridOfTheEffectDistance) {
    Outline8& outline = *effect<Outline8>();
    outline.setEffectDistance({2, 3});
    outline.setEffectColor({1, 0, 0, 1});
    std::vector<UiVertex> list = square();
    outline.ModifyVertices(list);
    // Column by column from the lower left, y running fastest, with (0, 0) skipped.
    const Vec2 offsets[] = {{-2, -3}, {-2, 0}, {-2, 3}, {0, -3}, {0, 3}, {2, -3}, {2, 0}, {2, 3}};
    for (size_t copy = 0; copy < 8; ++copy)
        expectOffset(list, copy, offsets[copy]);
    // The effect colour, its alpha scaled by the graphic's own.
    EXPECT_EQ(list[0].color, (Color32{255, 0, 0, 128}));
    EXPECT_EQ(list[0].uv, square()[0].uv);

    outline.setUseGraphicAlpha(false);
    list = square();
    outline.ModifyVertices(list);
    // With the graphic's alpha ignored, the effect's own alpha of 1 becomes 255 instead of 128.
    EXPECT_EQ(list[0].color, (Color32{255, 0, 0, 255}));
}

TEST_F(OutlineTest, BoxOutlineSpreadsItsSamplesOverTheDistance) {
    BoxOutline& outline = *effect<BoxOutline>();
    outline.setEffectDistance({4, 2});
    // The x step is 4 / 2 = 2. The y half count keeps its default of 1, so the y step is the whole
    // distance of 2.
    outline.setHalfSampleCountX(2);
    std::vector<UiVertex> list = square();
    outline.ModifyVertices(list);
    // x outer from -4 to 4 in steps of 2, y inner from -2 to 2, the centre left out.
    size_t copy = 0;
    for (float x : {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f})
        for (float y : {-2.0f, 0.0f, 2.0f})
            if (x != 0 || y != 0)
                expectOffset(list, copy++, {x, y});
    // 5 * 3 samples less the centre one.
    EXPECT_EQ(copy, 14u);
}

TEST_F(OutlineTest, CircleOutlineRingsInterleave) {
    CircleOutline& outline = *effect<CircleOutline>();
    // Different distances on the two axes turn the rings into ellipses: the inner one has radii 2
    // and 1, the outer one 4 and 2.
    outline.setEffectDistance({4, 2});
    std::vector<UiVertex> list = square();
    outline.ModifyVertices(list);
    const float pi = std::numbers::pi_v<float>;
    size_t copy = 0;
    // Ring 1: half the distance, four samples starting half a step round.
    for (int j = 0; j < 4; ++j) {
        // The first sample is at 45 degrees, about (1.41, 0.71); starting half a step round keeps
        // this ring from lining up with the next one, which starts at 0.
        const float a = pi / 4 + j * pi / 2;
        expectOffset(list, copy++, {2 * std::cos(a), 1 * std::sin(a)});
    }
    // Ring 2: the whole distance, six samples starting at angle 0.
    for (int j = 0; j < 6; ++j) {
        const float a = j * pi / 3;
        expectOffset(list, copy++, {4 * std::cos(a), 2 * std::sin(a)});
    }
}

TEST_F(OutlineTest, SettersClampIntoTheirRanges) {
    BoxOutline& box = *effect<BoxOutline>();
    CircleOutline& circle = *effect<CircleOutline>();
    // Values beyond a limit are moved to the nearest bound rather than rejected: 50 goes down to
    // the maximum, 0 goes up to 1.
    box.setHalfSampleCountX(50);
    box.setHalfSampleCountY(0);
    circle.setFirstSample(1);
    circle.setCircleCount(0);
    circle.setSampleIncrement(-3);
    EXPECT_EQ(box.halfSampleCountX(), BoxOutline::maxHalfSampleCount);
    EXPECT_EQ(box.halfSampleCountY(), 1);
    EXPECT_EQ(circle.firstSample(), 2);
    EXPECT_EQ(circle.circleCount(), 1);
    EXPECT_EQ(circle.sampleIncrement(), 1);
    // Values within the range are stored unchanged.
    box.setHalfSampleCountX(7);
    circle.setFirstSample(9);
    EXPECT_EQ(box.halfSampleCountX(), 7);
    EXPECT_EQ(circle.firstSample(), 9);
}

TEST_F(OutlineTest, AGraphicRebuildsThroughItsOutlines) {
    auto* outline = onImage<BoxOutline>();
    // The outline is already attached here, so this mesh includes its copies: 6 * 9 = 54 vertices.
    const UiMesh& plain = image->mesh();
    // The quad's two triangles as a stream of six vertices, in nine copies.
    EXPECT_EQ(plain.vertexCount(), 6u * 9);
    EXPECT_EQ(plain.triangleCount(), 2u * 9);
    // Read after the mesh has been fetched, so the first build is not counted as a result of the
    // change below.
    const int built = image->rebuildCount();

    outline->setHalfSampleCountX(2);
    EXPECT_EQ(image->mesh().vertexCount(), 6u * 15) << "a setting change rebuilds the graphic";
    EXPECT_EQ(image->rebuildCount(), built + 1);

    // The circle takes the box's output as its input and repeats all of it 11 times: 6 * 15 * 11 =
    // 990 vertices.
    image->gameObject().addComponent<CircleOutline>();
    EXPECT_EQ(image->mesh().vertexCount(), 6u * 15 * 11) << "effects run in component order";

    // A disabled effect is left out of the rebuild, leaving the circle's 11 copies of the plain
    // quad.
    outline->setEnabled(false);
    EXPECT_EQ(image->mesh().vertexCount(), 6u * 11);
}

}  // namespace
