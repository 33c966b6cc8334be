/*
 * Checks the geometry, stencil settings and draw order that UI graphics produce by reading the
 * data itself. A typical test puts a graphic on the canvas made in SetUp, changes a property and
 * calls mesh(), which rebuilds on demand, then compares bounds, area or vertices with numbers
 * worked out by hand. Coordinates start at the lower-left with y pointing up. Masks and canvases
 * are read through stencilForRendering and drawList, and a mask's effect on input through recorded
 * pointer events. A test that needs earlier geometry after a change keeps a copy of the mesh.
 */
#include "UiFixture.h"

#include "platform/render/Sprite.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/VertexListPool.h"

#include <algorithm>
#include <cmath>

using namespace gs;
using namespace gs::test;

namespace {

class GraphicTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = makeCanvas("Canvas", 0);
    }

    // A sprite covering the right half of a 20x10 texture, so its texture coordinates run
    // from 0.5 to 1 across.
    static Asset<Sprite> halfSprite() {
        auto tex = std::make_shared<Texture>(20, 10, std::vector<uint8_t>(20 * 10 * 4, 255));
        Asset<Sprite> s;
        // The sprite goes straight into the asset handle, so nothing has to be loaded.
        s.ptr = std::make_shared<Sprite>(tex, Rect{10, 0, 10, 10});
        return s;
    }

    // Returns the smallest box round the texture coordinates if uv is set, otherwise round x and
    // y. It needs at least one vertex: with none, lo stays above hi and the box is inverted.
    static Rect bounds(const std::vector<UiVertex>& v, bool uv) {
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const UiVertex& x : v) {
            Vec2 p = uv ? x.uv : Vec2{x.position.x, x.position.y};
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        return Rect::fromMinMax(lo, hi);
    }
    static Rect positionBounds(const UiMesh& m) { return bounds(m.vertices, false); }
    static Rect uvBounds(const UiMesh& m) { return bounds(m.vertices, true); }

    // Adds up half the absolute cross product of two edges of each triangle in the xy plane.
    // Winding does not matter, but overlapping triangles count twice, so a pie that covered itself
    // would come out too large.
    static float area(const UiMesh& m) {
        float sum = 0;
        // Adding 2 to i, rather than taking 2 from the unsigned size, keeps the condition right
        // for an empty index list.
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                 c = m.vertices[m.indices[i + 2]].position;
            sum += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
        }
        return sum;
    }

    GameObject* canvas = nullptr;
};

void expectRect(Rect actual, Rect expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-4f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-4f) << what;
}

TEST_F(GraphicTest, FilledImageCutsGeometryAndTextureTogether) {
    struct Case {
        Image::FillMethod method;
        // 0 fills from the left or the bottom, 1 from the right or the top.
        int origin;
        Rect quad;  // in the image's space: 200x100 with its pivot at the lower-left
        Rect uv;
    };
    // Filled to 0.7 from the right, the bar starts at 200 * 0.3 = 60. The sprite's u spans 0.5 to
    // 1, so the cut lies at 0.5 + 0.3 * 0.5 = 0.65 and the remaining width is 0.7 * 0.5 = 0.35.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, {0, 0, 140, 100}, {0.5f, 0, 0.35f, 1}},
        {Image::FillMethod::Horizontal, 1, {60, 0, 140, 100}, {0.65f, 0, 0.35f, 1}},
        {Image::FillMethod::Vertical, 0, {0, 0, 200, 70}, {0.5f, 0, 0.5f, 0.7f}},
        {Image::FillMethod::Vertical, 1, {0, 30, 200, 70}, {0.5f, 0.3f, 0.5f, 0.7f}},
    };
    Image* img = makeGraphic("Bar", canvas, {0, 0, 200, 100});
    img->setSprite(halfSprite());
    img->setType(Image::Type::Filled);
    img->setFillAmount(0.7f);
    // One image goes through the cases in turn, so a setter that failed to discard the old mesh
    // would show up too.
    for (const Case& c : cases) {
        img->setFillMethod(c.method);
        img->setFillOrigin(c.origin);
        const UiMesh& m = img->mesh();
        const std::string what =
            "method " + std::to_string(int(c.method)) + " origin " + std::to_string(c.origin);
        ASSERT_EQ(m.vertexCount(), 4u) << what;
        EXPECT_EQ(m.triangleCount(), 2u) << what;
        expectRect(positionBounds(m), c.quad, what);
        expectRect(uvBounds(m), c.uv, what);
    }

    // The fill amount is still 0.7; a simple image ignores it and shows the whole sprite.
    img->setType(Image::Type::Simple);
    expectRect(positionBounds(img->mesh()), {0, 0, 200, 100}, "simple");
    expectRect(uvBounds(img->mesh()), {0.5f, 0, 0.5f, 1}, "simple uv");
}

TEST_F(GraphicTest, FillAmountIsClampedAndEmptyFillDrawsNothing) {
    Image* img = makeGraphic("Bar", canvas, {0, 0, 200, 100});
    img->setType(Image::Type::Filled);
    img->setFillAmount(1.5f);
    EXPECT_EQ(img->fillAmount(), 1.0f);
    expectRect(positionBounds(img->mesh()), {0, 0, 200, 100}, "full");
    img->setFillAmount(-0.2f);
    EXPECT_EQ(img->fillAmount(), 0.0f);
    // An empty fill gives no vertices at all, rather than a quad without area.
    EXPECT_EQ(img->mesh().vertexCount(), 0u);
}

TEST_F(GraphicTest, RadialFillSweepsAPieFromItsOrigin) {
    Image* img = makeGraphic("Timer", canvas, {0, 0, 200, 100});
    img->setType(Image::Type::Filled);
    img->setFillMethod(Image::FillMethod::Radial360);
    // At each eighth the pie reaches an edge midpoint or a corner, so its area is linear.
    for (int eighths = 1; eighths <= 8; ++eighths) {
        for (int origin = 0; origin < 4; ++origin) {
            img->setFillAmount(eighths / 8.0f);
            img->setFillOrigin(origin);
            // One eighth from the bottom is the triangle between the centre, the bottom midpoint
            // and a corner: 100 * 50 / 2 = 2500, an eighth of 20000.
            EXPECT_NEAR(area(img->mesh()), 200 * 100 * eighths / 8.0f, 1e-1f)
                << eighths << "/8 from origin " << origin;
        }
    }
    // A quarter from the bottom: clockwise sweeps over the left, the other way over the right.
    img->setFillOrigin(0);
    img->setFillAmount(0.25f);
    // The pie runs from the bottom midpoint through the lower-left corner to the left midpoint, so
    // its bounds are the lower-left quarter.
    expectRect(positionBounds(img->mesh()), {0, 0, 100, 50}, "clockwise quarter");
    img->setFillClockwise(false);
    expectRect(positionBounds(img->mesh()), {100, 0, 100, 50}, "counter-clockwise quarter");
}

TEST_F(GraphicTest, NativeSizeIsTheSpritesPixelSize) {
    Image* img = makeGraphic("Icon", canvas, {0, 0, 10, 10});
    RectTransform* rt = img->rectTransform();
    // With the anchors apart the size would depend on the parent, so setNativeSize has to bring
    // them together before a fixed size can hold.
    rt->anchorMax = {1, 1};
    img->setSprite(halfSprite());
    img->setNativeSize();
    EXPECT_EQ(rt->anchorMax, rt->anchorMin);
    // The sprite's own 10x10 region counts, not the 20x10 texture it is cut from.
    EXPECT_EQ(rt->size(), (Vec2{10, 10}));
}

TEST_F(GraphicTest, GeometryIsRebuiltOnlyWhenSomethingChanged) {
    Image* img = makeGraphic("Panel", canvas, {0, 0, 100, 100});
    // The first call builds the mesh and the second reuses it, hence a count of 1.
    img->mesh();
    img->mesh();
    EXPECT_EQ(img->rebuildCount(), 1);
    img->setColor({1, 0, 0, 1});
    EXPECT_EQ(img->mesh().vertices[0].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(img->rebuildCount(), 2);
    // A plain field with no setter to report the change, so mesh() has to notice the new size by
    // itself.
    img->rectTransform()->sizeDelta = {50, 50};
    img->mesh();
    EXPECT_EQ(img->rebuildCount(), 3);
    img->gameObject().transform().setLocalPosition({30, 30, 0});
    img->mesh();
    EXPECT_EQ(img->rebuildCount(), 3) << "moving does not change the geometry";
}

TEST_F(GraphicTest, ShadowDoublesTheGeometryAndDrawsUnderneath) {
    Image* img = makeGraphic("Label", canvas, {0, 0, 100, 20});
    img->setColor({1, 1, 1, 0.5f});
    // A copy, because the shadow added below changes what mesh() returns.
    const UiMesh plain = img->mesh();
    ASSERT_EQ(plain.vertexCount(), 4u);

    auto* shadow = img->gameObject().addComponent<Shadow>();
    shadow->setEffectColor({0, 0, 0, 1});
    shadow->setEffectDistance({2, -3});
    const UiMesh& m = img->mesh();
    ASSERT_EQ(m.vertexCount(), 8u);
    ASSERT_EQ(m.triangleCount(), 4u);
    // The shadow's four vertices come first, shifted by the effect distance; the unchanged
    // originals follow from index 4.
    for (size_t i = 0; i < 4; ++i) {
        const UiVertex& s = m.vertices[i];
        EXPECT_EQ(s.position, plain.vertices[i].position + Vec3(2, -3, 0));
        // The effect's alpha scaled by the graphic's own (128 of 255).
        EXPECT_EQ(s.color, (Color32{0, 0, 0, 128}));
        EXPECT_EQ(m.vertices[i + 4].position, plain.vertices[i].position);
        EXPECT_EQ(m.vertices[i + 4].color, plain.vertices[i].color);
    }
    // The graphic's own triangles come last, so they draw over the shadow.
    EXPECT_EQ(m.indices[6], plain.indices[0] + 4);

    shadow->setUseGraphicAlpha(false);
    // The effect's own alpha of 1 now stands unscaled, giving 255 instead of 128.
    EXPECT_EQ(img->mesh().vertices[0].color.a, 255);

    img->gameObject().addComponent<Shadow>();
    EXPECT_EQ(img->mesh().vertexCount(), 16u) << "each effect doubles what the one before left";
    // With the first effect off, only the second doubles the 4 vertices; both together made 4 * 2
    // * 2 = 16.
    shadow->setEnabled(false);
    EXPECT_EQ(img->mesh().vertexCount(), 8u);
}

TEST_F(GraphicTest, ShadowCopyStepTurnsARangeIntoShadowsAndAppendsCopies) {
    std::vector<UiVertex> v(3);
    for (int i = 0; i < 3; ++i)
        v[i].position = {float(i), 0, 0};
    // A distinct alpha on the middle vertex shows whether the graphic's alpha carries into the
    // shadow: 255 * 51 / 255 = 51.
    v[1].color.a = 51;
    // Room for the 3 input vertices and 3 more from each of two calls. The pointer below must be
    // taken after this line, since reserving may move the storage.
    v.reserve(9);
    const UiVertex* storage = v.data();
    const Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255};

    // Vertices 0 to 2 become the shadow in place, moved by (1, 1), and their originals are
    // appended as 3 to 5.
    Shadow::applyShadow(v, red, 0, 3, 1, 1, true);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].position, (Vec3{1, 1, 0}));
    EXPECT_EQ(v[1].color, (Color32{255, 0, 0, 51}));
    EXPECT_EQ(v[4].position, (Vec3{1, 0, 0}));
    EXPECT_EQ(v[4].color.a, 51);

    // The next call works on the copies the first one appended.
    Shadow::applyShadow(v, blue, 3, 6, -1, 0, false);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[0].color, red);
    // The last argument was false, so blue keeps its own alpha.
    EXPECT_EQ(v[3].color, blue);
    EXPECT_EQ(v[3].position, (Vec3{-1, 0, 0}));
    // The originals of 3 to 5 were appended as 6 to 8, so the last vertex still has x = 2.
    EXPECT_EQ(v[8].position, (Vec3{2, 0, 0}));
    EXPECT_EQ(v.data(), storage) << "no reallocation when the capacity was reserved";
}

TEST_F(GraphicTest, TriangleStreamRoundTrip) {
    Image* img = makeGraphic("Panel", canvas, {0, 0, 10, 10});
    // A copy, so that setTriangleStream below leaves the image's own mesh alone.
    UiMesh m = img->mesh();
    VertexListPool::Lease list;
    // The stream holds one vertex per index, so the quad's 4 shared vertices become 6.
    m.toTriangleStream(*list);
    ASSERT_EQ(list->size(), 6u);
    m.setTriangleStream(*list);
    // Reading a stream back does not merge equal vertices, so the count stays at 6.
    EXPECT_EQ(m.vertexCount(), 6u);
    EXPECT_EQ(m.triangleCount(), 2u);
    EXPECT_EQ(m.vertices[3].position, img->mesh().vertices[img->mesh().indices[3]].position);
}

TEST_F(GraphicTest, PooledVertexListsComeBackWithTheirStorage) {
    const UiVertex* storage;
    {
        // The lease hands its list back to the pool at the end of this block. The saved pointer is
        // only compared afterwards, not read through.
        VertexListPool::Lease list;
        list->resize(100);
        storage = list->data();
    }
    VertexListPool::Lease again;
    // The list returns cleared but with its capacity, so refilling it up to 100 vertices needs no
    // allocation.
    EXPECT_TRUE(again->empty());
    EXPECT_GE(again->capacity(), 100u);
    EXPECT_EQ(again->data(), storage);
}

TEST_F(GraphicTest, TextBuildsOneQuadPerVisibleCharacter) {
    Text* t = makeGraphic<Text>("Label", canvas, {0, 0, 200, 100});
    t->setFontSize(14);
    // At size 14 "H", "i" and the space take 7 each, so "你" starts at 21. The first line is 3 * 7
    // + 2 * 14 = 49 wide, and two lines of 14 make a height of 28.
    t->setText("Hi 你好\nA");
    const UiMesh& m = t->mesh();
    ASSERT_EQ(m.vertexCount(), 5u * 4) << "H, i, 你, 好, A; the space and the break draw nothing";
    // Upper-left: "H" is half the size wide at the top edge, "你" the whole size.
    expectRect(positionBounds(UiMesh{{m.vertices.begin(), m.vertices.begin() + 4}, {}}),
               {0, 86, 7, 14}, "H");
    // The space has no quad, so vertices 8 to 11 belong to the third visible character.
    expectRect(positionBounds(UiMesh{{m.vertices.begin() + 8, m.vertices.begin() + 12}, {}}),
               {21, 86, 14, 14}, "你");
    expectRect(positionBounds(UiMesh{{m.vertices.begin() + 16, m.vertices.end()}, {}}),
               {0, 72, 7, 14}, "A on the second line");
    EXPECT_EQ(t->preferredSize(), (Vec2{49, 28}));

    t->setAlignment(Text::Alignment::MiddleCenter);
    t->setText("ab");
    // The two letters take 14x14 together: (200 - 14) / 2 = 93 and (100 - 14) / 2 = 43.
    expectRect(positionBounds(t->mesh()), {93, 43, 14, 14}, "centred");

    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape. The byte 0xff never occurs in valid UTF-8.
    t->setText(
        "a\xff"
        "b");
    EXPECT_EQ(t->mesh().vertexCount(), 3u * 4) << "a broken byte shows as one replacement mark";

    t->setText("ab");
    t->gameObject().addComponent<Shadow>();
    EXPECT_EQ(t->mesh().vertexCount(), 2u * 4 * 2);
}

TEST_F(GraphicTest, NestedMasksUseOneStencilBitEach) {
    Image* outer = makeGraphic("Outer", canvas, {0, 0, 400, 400});
    outer->gameObject().addComponent<Mask>();
    Image* inner = makeGraphic("Inner", &outer->gameObject(), {0, 0, 200, 200});
    inner->gameObject().addComponent<Mask>();
    Image* content = makeGraphic("Content", &inner->gameObject(), {0, 0, 300, 300});

    // The depth counts the masks above a graphic, so a mask's own image does not count itself.
    EXPECT_EQ(outer->stencilDepth(), 0);
    EXPECT_EQ(inner->stencilDepth(), 1);
    EXPECT_EQ(content->stencilDepth(), 2);

    // With no mask above it, the outer mask writes its bit, value 1, without testing anything.
    StencilState first = outer->stencilForRendering();
    EXPECT_EQ(first.reference, 1);
    EXPECT_EQ(first.compare, StencilState::Compare::Always);
    EXPECT_EQ(first.op, StencilState::Op::Replace);
    StencilState second = inner->stencilForRendering();
    // Reference 3 is the outer mask's bit 1 plus the inner one's bit 2. Reading through mask 1
    // tests the outer bit alone, so the inner mask marks pixels only where the outer one did.
    EXPECT_EQ(second.reference, 3);
    EXPECT_EQ(second.readMask, 1);
    EXPECT_EQ(second.writeMask, 3);
    EXPECT_EQ(second.compare, StencilState::Compare::Equal);
    // Content needs both bits set (1 + 2 = 3) and writes none, which leaves the stencil intact for
    // whatever is drawn next inside the mask.
    StencilState inside = content->stencilForRendering();
    EXPECT_EQ(inside.reference, 3);
    EXPECT_EQ(inside.readMask, 3);
    EXPECT_EQ(inside.writeMask, 0);
    EXPECT_EQ(inside.compare, StencilState::Compare::Equal);
    content->maskable = false;
    EXPECT_FALSE(content->stencilForRendering().enabled);

    // Drawing order: each mask's contents, then the end of that mask.
    const auto& draws = canvas->getComponent<Canvas>()->drawList();
    // Three graphics plus a closing entry for each of the two masks, the inner one first.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[2].graphic, content);
    EXPECT_EQ(draws[3].kind, UiDrawItem::Kind::EndMask);
    EXPECT_EQ(draws[3].graphic, inner);
    EXPECT_EQ(draws[4].graphic, outer);
    // Ending the inner mask goes back to reference 1, the outer mask's bit alone.
    EXPECT_EQ(draws[3].mask->unmaskStencil().reference, 1);
}

TEST_F(GraphicTest, PointerHitsInsideAMaskOnlyWithinItsRectangle) {
    Image* clip = makeGraphic("Clip", canvas, {0, 0, 100, 100});
    // Keeps the clip image itself from taking the pointer, so a hit has to reach the content.
    clip->raycastTarget = false;
    clip->gameObject().addComponent<Mask>();
    Image* content = makeGraphic("Content", &clip->gameObject(), {0, 0, 300, 100});
    probe(&content->gameObject(), "content");

    down(50, 50);
    up(50, 50);
    // x = 200 lies inside the 300 wide content but outside the 100 wide mask, so this press and
    // release add no events.
    down(200, 50);
    up(200, 50);
    EXPECT_EQ(events, (std::vector<std::string>{"content.down", "content.up", "content.click"}));
}

TEST_F(GraphicTest, CanvasSortingAndDrawLists) {
    Canvas* root = canvas->getComponent<Canvas>();
    root->setSortingOrder(3);
    // Created before "A", which puts the nested canvas first among the root's children.
    GameObject* nestedObj = makeCanvas("Nested", 0, canvas);
    Canvas* nested = nestedObj->getComponent<Canvas>();
    Image* a = makeGraphic("A", canvas, {0, 0, 10, 10});
    Image* b = makeGraphic("B", nestedObj, {0, 0, 10, 10});

    EXPECT_EQ(nested->sortingOrder(), 3) << "a nested canvas reports its layer's order";
    EXPECT_FALSE(nested->isSortingLayerRoot());
    ASSERT_EQ(root->drawList().size(), 2u);
    EXPECT_EQ(root->drawList()[0].graphic, b) << "hierarchy order: the nested canvas came first";
    EXPECT_EQ(root->drawList()[0].canvas, nested);
    EXPECT_EQ(root->drawList()[1].graphic, a);

    // The nested canvas now reports its own order, 0, and "B" leaves the root's list for the
    // nested canvas's own.
    nested->setOverrideSorting(true);
    EXPECT_EQ(nested->sortingOrder(), 0);
    ASSERT_EQ(root->drawList().size(), 1u);
    ASSERT_EQ(nested->drawList().size(), 1u);
    EXPECT_EQ(nested->drawList()[0].graphic, b);

    nested->setEnabled(false);
    EXPECT_EQ(nested->drawList().size(), 0u);
}

}  // namespace

TEST(MeshEffectTest, SettingAnEffectUpBeforeItIsOnAnObjectIsSafe) {
    // With no object there is no graphic to mark for a rebuild, so the setter has to cope with a
    // null one.
    gs::Shadow shadow;
    shadow.setEffectDistance({2, -2});
    EXPECT_EQ(shadow.graphic(), nullptr);
}
