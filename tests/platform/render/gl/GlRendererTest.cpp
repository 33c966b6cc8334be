#include "GlTestSupport.h"

#include "platform/app/PngFile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/HeightField.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingLayers.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/gl/Frame.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlyphAtlas.h"
#include "platform/render/gl/RenderSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"

#include <SDL2/SDL_ttf.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <tuple>

using namespace gs;
using namespace gs::test;

namespace {

// The sample points in the tests are worked out for this size, so changing it means moving them
// too.
constexpr int kWidth = 200, kHeight = 150;

// One flat colour, so the sampled texel does not matter. The 4 pixel side is 4 units long at 1
// pixel per unit, which the tests use to cover the middle of the view, but 0.04 units at the
// default 100.
std::shared_ptr<Sprite> solidSprite(Color32 c, int pixelsPerUnit = 100) {
    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    auto tex = std::make_shared<Texture>(4, 4, std::move(px));
    return std::make_shared<Sprite>(tex, Rect(0, 0, 4, 4), Vec2{0.5f, 0.5f},
                                    static_cast<float>(pixelsPerUnit));
}

// A dimming overlay that draws only where the masks around it did not: the cut-out pattern
// of a hole in an overlay.
class CutOutImage : public Image {
    GS_COMPONENT(CutOutImage)
public:
    CutOutImage() = default;
    CutOutImage(const CutOutImage&) = default;
    // The masks around a graphic own the low stencil bits, one bit per level: depth 1 gives the
    // value 1, depth 2 gives 3. NotEqual passes where at least one of those bits is missing, that
    // is, outside the combined mask. At depth 0 both sides of the comparison are 0, so nothing is
    // drawn.
    StencilState stencilForRendering() const override {
        const int below = (1 << stencilDepth()) - 1;
        StencilState st;
        st.enabled = true;
        st.reference = below;
        st.readMask = below;
        // The overlay tests the stencil and leaves its bits unchanged for whatever is drawn next.
        st.writeMask = 0;
        st.compare = StencilState::Compare::NotEqual;
        return st;
    }
};

class GlRendererTest : public testing::Test {
protected:
    void SetUp() override {
        context = &GlContext::shared(kWidth, kHeight);
        // A fatal failure in SetUp keeps the test body from running, so the bodies use the
        // renderer without checking it again.
        ASSERT_NE(context->window(), nullptr) << context->error();
        ASSERT_NE(context->renderer(), nullptr);
        Screen::setSize(kWidth, kHeight);
        SortingLayers::setNames({"Default", "Top"});
    }
    void TearDown() override { SortingLayers::reset(); }

    // The engine frame comes first, so that changes made since the last draw are taken up before
    // rendering. Each call also moves time on by 1/60 s, which matters to particles.
    Pixels draw() {
        engine.frame(1.0 / 60);
        context->renderer()->render(engine.world(), kWidth, kHeight);
        return {context->renderer()->readPixels(kWidth, kHeight), kWidth, kHeight};
    }

    Camera* makeCamera(Vec3 at) {
        GameObject* o = engine.world().createObject("Camera");
        o->transform().setPosition(at);
        auto* c = o->addComponent<Camera>();
        c->isMain = true;
        return c;
    }

    // Without a render camera the canvas is an overlay, drawn over the scene whatever its order. A
    // test that wants it sorted among scene renderers sets the camera itself.
    GameObject* makeCanvas(const std::string& name, int order) {
        GameObject* o = engine.world().createObject(name);
        o->addComponent<RectTransform>();
        o->addComponent<Canvas>()->setSortingOrder(order);
        return o;
    }

    // A UI object filling (x, y, w, h) of its parent's rectangle, from its lower-left corner.
    template <class G = Image>
    G* makeGraphic(const std::string& name, GameObject* parent, Rect r, Color color) {
        GameObject* o = engine.world().createObject(name, parent);
        auto* rt = o->addComponent<RectTransform>();
        // Both anchors and the pivot sit at the lower left, so offsets add up through the parents:
        // {40, 0} inside a parent at {10, 10} starts at screen (50, 10).
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->sizeDelta = r.size();
        rt->setAnchoredPosition({r.x, r.y});
        G* g = o->template addComponent<G>();
        g->setColor(color);
        return g;
    }

    // Points at the shared context, which outlives the test. The fixture does not own it.
    GlContext* context = nullptr;
    Engine engine;
};

// Outer covers x 10..90 and Inner x 50..130, both y 10..90, so nested masks leave x 50..90. The
// samples at x 30, 70 and 110 fall in Outer alone, in both, and in Inner alone.
TEST_F(GlRendererTest, MasksClipTheirContentsNestedAndReleaseTheStencilAfterwards) {
    GameObject* canvas = makeCanvas("HUD", 0);
    Image* outer = makeGraphic("Outer", canvas, {10, 10, 80, 80}, {1, 1, 1, 1});
    // The mask's own image is not shown, but its shape still marks the stencil.
    outer->gameObject().addComponent<Mask>()->showMaskGraphic = false;
    // Screen x 50..130, y 10..90: only 50..90 lies inside the outer mask.
    Image* inner = makeGraphic("Inner", &outer->gameObject(), {40, 0, 80, 80}, {1, 1, 1, 1});
    inner->gameObject().addComponent<Mask>()->showMaskGraphic = false;
    // Relative to Inner at (50, 10) this spans -10..190 both ways, which covers the red samples,
    // so a missing red there is the masks' doing.
    makeGraphic("Paint", &inner->gameObject(), {-60, -20, 200, 200}, {1, 0, 0, 1});
    // Drawn after the masks, outside them.
    makeGraphic("After", canvas, {140, 20, 30, 30}, {0, 0, 1, 1});

    const Pixels px = draw();
    EXPECT_TRUE(reddish(px.at(70, 50))) << "inside both masks: " << describe(px.at(70, 50));
    EXPECT_FALSE(reddish(px.at(30, 50))) << "inside the outer mask only";
    EXPECT_FALSE(reddish(px.at(110, 50))) << "inside the inner mask only";
    EXPECT_FALSE(reddish(px.at(70, 120))) << "outside both";
    EXPECT_TRUE(bluish(px.at(155, 35))) << "after the masks: " << describe(px.at(155, 35));
}

TEST_F(GlRendererTest, CutOutOverlayDrawsEverywhereButInsideItsMask) {
    GameObject* canvas = makeCanvas("Overlay", 0);
    Image* hole = makeGraphic("Hole", canvas, {60, 40, 50, 50}, {1, 1, 1, 1});
    hole->gameObject().addComponent<Mask>()->showMaskGraphic = false;
    // The offset of -60, -40 cancels the hole's position, so the overlay covers the whole target
    // although it is a child of the small mask. It has to be a child to have the mask's bit to
    // test against.
    makeGraphic<CutOutImage>("Dim", &hole->gameObject(), {-60, -40, kWidth, kHeight}, {0, 0, 1, 1});

    const Pixels px = draw();
    EXPECT_TRUE(bluish(px.at(20, 20))) << describe(px.at(20, 20));
    EXPECT_TRUE(bluish(px.at(150, 120)));
    EXPECT_FALSE(bluish(px.at(85, 65))) << "the hole: " << describe(px.at(85, 65));
}

TEST_F(GlRendererTest, MeshEffectsDrawWhatTheyAddUnderTheGraphic) {
    GameObject* canvas = makeCanvas("HUD", 0);
    Image* box = makeGraphic("Box", canvas, {40, 60, 40, 40}, {1, 0, 0, 1});
    auto* shadow = box->gameObject().addComponent<Shadow>();
    shadow->setEffectColor({0, 0, 1, 1});
    // Shifts the shadow 20 right and 20 down: the box at x 40..80, y 60..100 casts one at x
    // 60..100, y 40..80. The sample (90, 50) is in the shadow alone, and (50, 110) is above both.
    shadow->setEffectDistance({20, -20});

    const Pixels px = draw();
    EXPECT_TRUE(reddish(px.at(60, 80))) << "the graphic over its shadow";
    EXPECT_TRUE(bluish(px.at(90, 50))) << "the shadow: " << describe(px.at(90, 50));
    EXPECT_FALSE(bluish(px.at(50, 110)));
}

TEST_F(GlRendererTest, FilledImagesShowOnlyTheirFillAmount) {
    GameObject* canvas = makeCanvas("HUD", 0);
    Image* bar = makeGraphic("Bar", canvas, {0, 0, 100, 20}, {1, 0, 0, 1});
    bar->setType(Image::Type::Filled);
    bar->setFillMethod(Image::FillMethod::Horizontal);
    // A quarter of the 100 pixel bar fills x 0..25, so 10 is painted and 50 is not. At 0.75 the
    // fill ends at 75, between the samples at 50 and 90.
    bar->setFillAmount(0.25f);

    Pixels px = draw();
    EXPECT_TRUE(reddish(px.at(10, 10)));
    EXPECT_FALSE(reddish(px.at(50, 10)));

    bar->setFillAmount(0.75f);
    px = draw();
    EXPECT_TRUE(reddish(px.at(50, 10))) << "the geometry follows the fill amount";
    EXPECT_FALSE(reddish(px.at(90, 10)));
}

// One pixel at the centre is enough to read the order, because both sprites and the canvas cover
// it. The three draws raise the winner step by step: order among sprites, then a canvas with a
// higher order, then a higher layer.
TEST_F(GlRendererTest, SortingOrderBeatsDistanceAmongSceneRenderersAndCameraCanvases) {
    Camera* cam = makeCamera({0, 0, 0});
    GameObject* nearObj = engine.world().createObject("Near");
    nearObj->transform().setPosition({0, 0, 5});
    auto* nearSprite = nearObj->addComponent<SpriteRenderer>();
    nearSprite->setSprite({"", solidSprite({255, 0, 0, 255}, 1)});
    nearSprite->setSortingOrder(0);
    GameObject* farObj = engine.world().createObject("Far");
    farObj->transform().setPosition({0, 0, 20});
    auto* farSprite = farObj->addComponent<SpriteRenderer>();
    farSprite->setSprite({"", solidSprite({0, 0, 255, 255}, 1)});
    // By distance alone the near sprite would be drawn last. Order 3 against 0 reverses that.
    farSprite->setSortingOrder(3);

    Pixels px = draw();
    EXPECT_TRUE(bluish(px.at(kWidth / 2, kHeight / 2)))
        << "the far sprite sorts later: " << describe(px.at(kWidth / 2, kHeight / 2));

    // A canvas rendered by the camera sorts among them: order 5 draws over both sprites, and
    // a sprite on a higher sorting layer draws over it whatever its order.
    GameObject* canvas = makeCanvas("Effects", 5);
    // Moves the canvas from the overlay into the scene's sorting. Left as an overlay, it would
    // also cover the sprite on the Top layer further down.
    canvas->getComponent<Canvas>()->setRenderCamera(cam);
    makeGraphic("Flash", canvas, {0, 0, kWidth, kHeight}, {1, 1, 0, 1});
    px = draw();
    EXPECT_TRUE(yellowish(px.at(kWidth / 2, kHeight / 2)))
        << describe(px.at(kWidth / 2, kHeight / 2));

    // The near sprite still has order 0 against the canvas's 5, so its layer alone brings it to
    // the front.
    nearSprite->setSortingLayerName("Top");
    px = draw();
    EXPECT_TRUE(reddish(px.at(kWidth / 2, kHeight / 2)))
        << describe(px.at(kWidth / 2, kHeight / 2));
}

TEST_F(GlRendererTest, OpaqueMeshesHideWhatIsBehindThemAndFaceTheSun) {
    makeCamera({0, 0, -10});
    GameObject* sun = engine.world().createObject("Sun");
    sun->transform().setEulerAngles({90, 0, 0});  // straight down
    sun->addComponent<DirectionalLight>();

    // A wall facing the camera, and a floor below it facing the sun.
    auto quad = [](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        // The corner order decides which way a quad faces. For the wall, (b - a) × (c - a) = (0,
        // 3, 0) × (6, 3, 0) = (0, 0, -18), toward the camera at z -10. For the floor it is (0, 0,
        // 5) × (6, 0, 5) = (0, 30, 0), up toward the sun.
        auto m = std::make_shared<Mesh>();
        m->positions = {a, b, c, d};
        m->indices = {0, 1, 2, 0, 2, 3};
        m->recalculateNormals();
        return m;
    };
    // Wall and floor share this material, so a difference in brightness between them comes from
    // the light.
    auto material = std::make_shared<Material>();
    material->color = {0.8f, 0.8f, 0.8f, 1};
    for (auto [name, mesh] :
         {std::pair{"Wall", quad({-3, -1, 0}, {-3, 2, 0}, {3, 2, 0}, {3, -1, 0})},
          std::pair{"Floor", quad({-3, -1, -5}, {-3, -1, 0}, {3, -1, 0}, {3, -1, -5})}}) {
        GameObject* o = engine.world().createObject(name);
        o->addComponent<MeshFilter>()->setMesh(mesh);
        o->addComponent<MeshRenderer>()->setMaterials({{"", material}});
    }
    // Behind the wall: it must not show through.
    GameObject* hidden = engine.world().createObject("Hidden");
    // Spans x -1..1 and y -0.5..1.5, inside the wall's -3..3 and -1..2. Opaque meshes are queued
    // near to far, so this one comes after the wall and depth testing has to hold it back.
    hidden->transform().setPosition({0, 0.5f, 3});
    hidden->addComponent<MeshFilter>()->setMesh(
        quad({-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}));
    auto red = std::make_shared<Material>();
    red->color = {1, 0, 0, 1};
    hidden->addComponent<MeshRenderer>()->setMaterials({{"", red}});

    const Pixels px = draw();
    const Color32 wall = px.at(kWidth / 2, kHeight / 2 + 10);
    EXPECT_FALSE(reddish(wall)) << describe(wall);
    // Taken 20 pixels below the centre, where the floor in front of the wall is in view.
    const Color32 floor = px.at(kWidth / 2, 55);
    // The floor takes the sun head on; the wall only the ambient light.
    EXPECT_GT(floor.r, wall.r + 40) << describe(floor) << " vs " << describe(wall);
}

// Two faces meeting in a ridge toward the camera, the sun from the left: flat shading gives
// each face one shade, whether the ridge's corners are shared between the faces (their normals
// are then averaged across the ridge) or each face has corners of its own.
TEST_F(GlRendererTest, FlatShadingGivesEachFaceOneShadeWithSharedCornersOrNot) {
    makeCamera({0, 0, -10});
    GameObject* sun = engine.world().createObject("Sun");
    sun->transform().setEulerAngles({0, 90, 0});
    sun->addComponent<DirectionalLight>();
    const Vec3 leftBottom{-3, -2, 0}, leftTop{-3, 2, 0}, ridgeBottom{0, -2, -1}, ridgeTop{0, 2, -1},
        rightBottom{3, -2, 0}, rightTop{3, 2, 0};
    auto shared = std::make_shared<Mesh>();
    shared->positions = {leftBottom, leftTop, ridgeTop, ridgeBottom, rightTop, rightBottom};
    shared->indices = {0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5};
    auto own = std::make_shared<Mesh>();
    own->positions = {leftBottom,  leftTop,  ridgeTop, ridgeBottom,
                      ridgeBottom, ridgeTop, rightTop, rightBottom};
    own->indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    auto material = std::make_shared<Material>();
    material->color = {0.8f, 0.8f, 0.8f, 1};
    GameObject* ridge = engine.world().createObject("Ridge");
    auto* filter = ridge->addComponent<MeshFilter>();
    ridge->addComponent<MeshRenderer>()->setMaterials({{"", material}});

    std::vector<Color32> shades;
    for (const auto& mesh : {shared, own}) {
        SCOPED_TRACE(mesh == shared ? "shared corners" : "corners of their own");
        mesh->recalculateNormals();
        filter->setMesh(mesh);
        const Pixels px = draw();
        const int mid = kWidth / 2;
        for (int side : {-1, 1}) {
            const Color32 near = px.at(mid + side * 8, kHeight / 2 - 12);
            const Color32 far = px.at(mid + side * 30, kHeight / 2 + 12);
            EXPECT_NEAR(near.r, far.r, 2) << describe(near) << " vs " << describe(far);
            shades.push_back(near);
        }
        // The left face takes the sun, the right one only the ambient light.
        EXPECT_GT(shades[shades.size() - 2].r, shades.back().r + 40);
    }
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(shades[i].r, shades[i + 2].r, 2) << describe(shades[i]);
}

// A mesh file without normals holds none; drawn, it must light as the same mesh with its
// smooth normals worked out and held, flat-shaded or smooth.
TEST_F(GlRendererTest, AMeshLeftToItsFacesNormalsDrawsAsOneHoldingThem) {
    makeCamera({0, 1, -8});
    GameObject* sun = engine.world().createObject("Sun");
    sun->transform().setEulerAngles({40, 30, 0});
    sun->addComponent<DirectionalLight>();
    auto loaded = Mesh::fromJson(nlohmann::json::parse(
        R"({"positions": [-2,-1,0, -1,1,-1, 1,1,-1, 2,-1,0, 0,2,1],
            "indices": [0,1,2, 0,2,3, 1,4,2]})"));
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    auto fromFaces = std::make_shared<Mesh>(*loaded);
    ASSERT_TRUE(fromFaces->normals.empty());
    auto held = std::make_shared<Mesh>(*loaded);
    held->normalsFromFaces = false;
    held->recalculateNormals();
    auto material = std::make_shared<Material>();
    material->color = {0.7f, 0.5f, 0.3f, 1};
    GameObject* o = engine.world().createObject("Shape");
    auto* filter = o->addComponent<MeshFilter>();
    o->addComponent<MeshRenderer>()->setMaterials({{"", material}});
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "smooth");
        material->flatShading = flat;
        filter->setMesh(held);
        const Pixels expected = draw();
        filter->setMesh(fromFaces);
        EXPECT_EQ(draw().rgba, expected.rgba);
    }
}

// A mesh's upload leaves out the streams it does not need: the uvs of a mesh that has none,
// and the face normals of one whose corners' normals are their faces' normals already. Drawn,
// it must look as the same surface with every stream held, and an upload again into the same
// vertex array, with streams coming and going, must not read the last layout's.
TEST_F(GlRendererTest, AMeshDrawsTheSameWithTheStreamsItsUploadLeavesOut) {
    makeCamera({0, 1, -8});
    GameObject* sun = engine.world().createObject("Sun");
    sun->transform().setEulerAngles({40, 30, 0});
    sun->addComponent<DirectionalLight>();
    // Faces of their own corners, at three slopes.
    auto lean = std::make_shared<Mesh>();
    lean->positions = {{-2, -1, 0}, {-1, 1, -1}, {1, 1, -1}, {-2, -1, 0}, {1, 1, -1},
                       {2, -1, 0},  {-1, 1, -1}, {0, 2, 1},  {1, 1, -1}};
    lean->indices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    lean->colors = {{255, 40, 40, 255},   {40, 255, 40, 255},  {40, 40, 255, 255},
                    {200, 200, 40, 255},  {40, 200, 200, 255}, {200, 40, 200, 255},
                    {255, 255, 255, 255}, {90, 90, 90, 255},   {160, 100, 60, 255}};
    lean->recalculateNormals();
    // The same surface holding every stream: uvs of zero, which is what a mesh without uvs
    // reads, and a corner no face uses whose normal is not its (lack of a) face's.
    auto full = std::make_shared<Mesh>(*lean);
    full->positions.push_back({5, 5, 5});
    full->normals.push_back(Vec3::up());
    full->colors.push_back({});
    full->uvs.assign(full->positions.size(), Vec2{});

    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint8_t>(i * 37 % 256);
    auto checker = std::make_shared<Texture>(4, 4, std::move(px));
    auto material = std::make_shared<Material>();
    material->color = {0.9f, 0.8f, 0.7f, 1};
    GameObject* o = engine.world().createObject("Shape");
    auto* filter = o->addComponent<MeshFilter>();
    o->addComponent<MeshRenderer>()->setMaterials({{"", material}});
    {
        GlMeshCache cache;
        EXPECT_EQ(cache.get(*lean, 0).vertexBytes, 20) << "position, normal and colour only";
        EXPECT_EQ(cache.get(*full, 0).vertexBytes, 32);
    }
    // One mesh uploaded again and again: first with uvs that read other texels and a face
    // normal stream of its own, then as the lean mesh.
    auto changing = std::make_shared<Mesh>(*full);
    for (size_t i = 0; i < changing->uvs.size(); ++i)
        changing->uvs[i] = {0.3f * static_cast<float>(i % 4), 0.7f};

    for (bool textured : {false, true})
        for (bool flat : {false, true}) {
            SCOPED_TRACE(std::string(textured ? "textured" : "plain") +
                         (flat ? " flat" : " smooth"));
            material->texture = textured ? Asset<Texture>{"", checker} : Asset<Texture>{};
            material->flatShading = flat;
            filter->setMesh(full);
            const Pixels expected = draw();
            filter->setMesh(lean);
            EXPECT_EQ(draw().rgba, expected.rgba);

            *changing = *full;
            for (size_t i = 0; i < changing->uvs.size(); ++i)
                changing->uvs[i] = {0.3f * static_cast<float>(i % 4), 0.7f};
            filter->setMesh(changing);
            const Pixels other = draw();
            if (textured) {
                EXPECT_NE(other.rgba, expected.rgba) << "the fixture's uvs read other texels";
            }
            *changing = *lean;
            EXPECT_EQ(draw().rgba, expected.rgba) << "uploaded again without uvs";
        }
}

// Indices go to the driver two bytes each while they can count the vertices, four beyond:
// a face on the last corners of a mesh with more than 65 536 of them must draw where it is.
TEST_F(GlRendererTest, AFacesCornersAreTheOnesItsIndicesNameWhateverTheVertexCount) {
    makeCamera({0, 0, -8});
    engine.world().createObject("Sun")->addComponent<DirectionalLight>();
    auto material = std::make_shared<Material>();
    material->color = {0.9f, 0.3f, 0.2f, 1};
    GameObject* o = engine.world().createObject("Face");
    auto* filter = o->addComponent<MeshFilter>();
    o->addComponent<MeshRenderer>()->setMaterials({{"", material}});
    auto faceAfter = [](size_t unused) {
        // Corners no face uses, behind the camera, then the face.
        auto m = std::make_shared<Mesh>();
        m->positions.assign(unused, Vec3{0, 0, -20});
        const auto first = static_cast<uint32_t>(unused);
        m->positions.insert(m->positions.end(), {{-2, -1, 0}, {0, 2, 0}, {2, -1, 0}});
        m->indices = {first, first + 1, first + 2};
        m->recalculateNormals();
        return m;
    };
    filter->setMesh(faceAfter(0));
    const Pixels expected = draw();
    ASSERT_NE(expected.at(kWidth / 2, kHeight / 2), expected.at(2, 2)) << "the face is drawn";
    GlMeshCache cache;
    const struct {
        size_t unused;
        GLenum type;
    } cases[] = {{65533, GL_UNSIGNED_SHORT}, {65534, GL_UNSIGNED_INT}, {70000, GL_UNSIGNED_INT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unused + 3);
        auto mesh = faceAfter(c.unused);
        EXPECT_EQ(cache.get(*mesh, 0).indexType, c.type);
        filter->setMesh(mesh);
        EXPECT_EQ(draw().rgba, expected.rgba);
    }
}

// Programs are built when a frame first needs them. One first needed well into a run (the sky,
// lit meshes with and without a texture, a world-space sprite, after frames of UI alone) must
// draw that very frame as it draws every later one, and as a renderer that has long had it.
TEST_F(GlRendererTest, ProgramsBuiltWhenAFrameFirstNeedsThemDrawThatFrameLikeAnyOther) {
    const Text::GlyphSource* installed = Text::glyphSource();
    auto fresh = GlRenderer::create();
    ASSERT_NE(fresh, nullptr);
    auto frameOf = [&](GlRenderer& r) {
        r.render(engine.world(), kWidth, kHeight);
        return r.readPixels(kWidth, kHeight);
    };
    GameObject* canvas = makeCanvas("Canvas", 0);
    makeGraphic("Panel", canvas, {10, 10, 60, 40}, {0, 1, 0, 1});
    engine.frame(1.0 / 60);
    const auto uiOnly = frameOf(*fresh);

    GameObject* sun = engine.world().createObject("Sun");
    sun->transform().setEulerAngles({40, 30, 0});
    sun->addComponent<DirectionalLight>();
    makeCamera({0, 1, -8});
    auto m = std::make_shared<Mesh>();
    m->positions = {{-2, -1, 0}, {-1, 1, -1}, {1, 1, -1}, {2, -1, 0}, {0, 2, 1}};
    m->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0.5f, 0.5f}};
    m->indices = {0, 1, 2, 0, 2, 3, 1, 4, 2};
    m->recalculateNormals();
    auto plain = std::make_shared<Material>();
    plain->color = {0.7f, 0.5f, 0.3f, 1};
    auto textured = std::make_shared<Material>();
    textured->texture = {"", solidSprite({40, 90, 200, 255})->texture()};
    for (auto [name, x, material] :
         {std::tuple{"Plain", -2.0f, plain}, std::tuple{"Textured", 2.0f, textured}}) {
        GameObject* o = engine.world().createObject(name);
        o->transform().setPosition({x, 0, 0});
        o->addComponent<MeshFilter>()->setMesh(m);
        o->addComponent<MeshRenderer>()->setMaterials({{"", material}});
    }
    GameObject* sprite = engine.world().createObject("Sprite");
    sprite->transform().setPosition({0, -1, -2});
    sprite->addComponent<SpriteRenderer>()->setSprite({"", solidSprite({250, 250, 0, 255}, 50)});
    engine.frame(1.0 / 60);

    const auto first = frameOf(*fresh);
    const auto again = frameOf(*fresh);
    const auto longBuilt = frameOf(*context->renderer());
    fresh.reset();
    Text::setGlyphSource(installed);
    ASSERT_NE(again, uiOnly) << "the scene drew nothing";
    EXPECT_TRUE(first == again) << "a program's first frame differs from its later ones";
    EXPECT_TRUE(first == longBuilt) << "a program built late draws unlike one built early";
}

TEST_F(GlRendererTest, ParticlesBlendOverTheSky) {
    makeCamera({0, 0, 0});
    // The bare sky, drawn before the particle system exists, is the reference for the darkening
    // below.
    const Pixels before = draw();
    GameObject* o = engine.world().createObject("Smoke");
    o->transform().setPosition({0, 0, 10});
    auto* ps = o->addComponent<ParticleSystem>();
    ps->startSpeed = 0;
    ps->startLifetime = 10;
    ps->startSize = 4;
    ps->startColor = {0, 0, 0, 0.5f};
    ps->rateOverTime = 0;
    // With the rate at 0, the burst of two is the sole source of particles. Where two black layers
    // of alpha 0.5 overlap at full strength, about 0.5 × 0.5 = 0.25 of the sky remains: clearly
    // darker, but not black.
    ps->bursts = {{0, 2}};
    ps->play();

    const Pixels after = draw();
    // Fatal, because without live particles the colour comparison would say nothing about
    // blending.
    ASSERT_GT(ps->particleCount(), 0u);
    const Color32 a = before.at(kWidth / 2, kHeight / 2), b = after.at(kWidth / 2, kHeight / 2);
    EXPECT_LT(b.r + b.g + b.b, a.r + a.g + a.b - 60) << describe(a) << " to " << describe(b);
    EXPECT_GT(b.b, 10) << "half-transparent puffs let the sky through: " << describe(b);
}

TEST_F(GlRendererTest, TextDrawsEnglishAndChineseGlyphsFromTheAtlas) {
    const GlyphAtlas& atlas = context->renderer()->glyphs();
    // Fatal, because the glyph sizes and pixel counts below mean nothing without a font.
    ASSERT_TRUE(atlas.hasFont()) << "the CJK font is installed by scripts/deps";
    const Text::Glyph han = atlas.glyph(U'中', 32, "");
    EXPECT_TRUE(han.visible);
    EXPECT_NEAR(han.advance, 32, 4) << "a wide glyph";
    EXPECT_LT(atlas.glyph(U'i', 32, "").advance, han.advance * 0.6f);

    GameObject* canvas = makeCanvas("HUD", 0);
    Text* text = makeGraphic<Text>("Label", canvas, {10, 50, 180, 50}, {1, 0, 0, 1});
    text->setFontSize(32);
    text->setText("Hi 中文");

    const Pixels px = draw();
    // Counts red pixels inside and outside the label's rectangle, x 10..190 and y 50..100, which
    // holds 9000 pixels. More than 150 shows that strokes were drawn, and fewer than 4500 that the
    // glyphs are not filled blocks. A single red pixel outside means text spilled over.
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool in = x >= 10 && x < 190 && y >= 50 && y < 100;
            if (reddish(px.at(x, y)))
                ++(in ? inside : outside);
        }
    EXPECT_GT(inside, 150) << "letters drawn";
    EXPECT_LT(inside, 180 * 50 / 2) << "letters, not boxes";
    EXPECT_EQ(outside, 0);
}

TEST_F(GlRendererTest, TheGlyphAtlasGrowsWhenItFillsAndTextsShownBeforeStillDraw) {
    const GlyphAtlas& atlas = context->renderer()->glyphs();
    ASSERT_TRUE(atlas.hasFont());
    EXPECT_EQ(atlas.size(), GlyphAtlas::kStartSize);
    GameObject* canvas = makeCanvas("HUD", 0);
    Text* text = makeGraphic<Text>("Label", canvas, {10, 50, 180, 50}, {1, 0, 0, 1});
    text->setFontSize(32);
    text->setText("Hi 中文");
    auto redInside = [](const Pixels& px) {
        int n = 0;
        for (int y = 50; y < 100; ++y)
            for (int x = 10; x < 190; ++x)
                n += reddish(px.at(x, y)) ? 1 : 0;
        return n;
    };
    const int shown = redInside(draw());
    ASSERT_GT(shown, 150);

    // Large glyphs until the atlas overflows, again at each size it grows to: each growth
    // doubles the side, the text shown before is laid out again in it, and the glyphs that
    // missed are placed.
    char32_t next = U'一';
    for (int expected = GlyphAtlas::kStartSize * 2; expected <= GlyphAtlas::kMaxSize;
         expected *= 2) {
        std::vector<char32_t> missedGlyphs;
        while (missedGlyphs.empty()) {
            ASSERT_LT(next, U'一' + 4000) << "no glyph missed";
            const char32_t c = next++;
            if (!atlas.glyph(c, 150, "").visible)
                missedGlyphs.push_back(c);
        }
        ASSERT_TRUE(atlas.overflowed());
        EXPECT_EQ(redInside(draw()), shown) << "the text is laid out again at " << expected;
        EXPECT_EQ(atlas.size(), expected);
        EXPECT_FALSE(atlas.overflowed());
        for (char32_t c : missedGlyphs)
            EXPECT_TRUE(atlas.glyph(c, 150, "").visible) << static_cast<uint32_t>(c);
    }
}

// One face serves every size, set to each as its glyphs are rasterised: whatever sizes came
// before, a glyph must come out as a face opened at its own size draws it.
TEST(GlyphAtlasTest, GlyphsOfASizeAreTheFaceOfThatSizesWhateverSizesCameBefore) {
    const std::string file = GlyphAtlas::resolveFontFile(RenderSettings::kDefaultFont);
    GlyphAtlas atlas(file, 0);
    ASSERT_TRUE(atlas.hasFont()) << "the CJK font is installed by scripts/deps";
    ASSERT_EQ(TTF_Init(), 0);
    const std::vector<std::pair<char32_t, int>> cases = {
        {U'A', 24}, {U'中', 44}, {U'g', 24},  {U'文', 16}, {U'A', 92},  {U'W', 14},
        {U'g', 44}, {U'中', 24}, {U'Q', 160}, {U'1', 30},  {U'字', 92}, {U'j', 16},
    };
    for (auto [c, size] : cases) {
        const float line = atlas.lineHeight(size, "");
        const Text::Glyph g = atlas.glyph(c, size, "");
        ASSERT_TRUE(g.visible) << static_cast<uint32_t>(c) << " at " << size;
        ASSERT_FALSE(atlas.pending().empty());
        const GlyphAtlas::Pending placed = atlas.pending().back();
        const uint8_t* coverage = atlas.pendingCoverage().data() + placed.offset;

        TTF_Font* own = TTF_OpenFontIndex(file.c_str(), size, 0);
        ASSERT_NE(own, nullptr);
        TTF_SetFontHinting(own, TTF_HINTING_LIGHT);
        EXPECT_EQ(line, static_cast<float>(TTF_FontLineSkip(own)));
        int minX, maxX, minY, maxY, advance;
        ASSERT_EQ(TTF_GlyphMetrics32(own, c, &minX, &maxX, &minY, &maxY, &advance), 0);
        EXPECT_EQ(g.advance, static_cast<float>(advance));
        SDL_Surface* s = TTF_RenderGlyph32_Blended(own, c, SDL_Color{255, 255, 255, 255});
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(placed.width, s->w);
        ASSERT_EQ(placed.height, s->h);
        int differing = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                uint32_t px = 0;
                std::memcpy(&px,
                            static_cast<const uint8_t*>(s->pixels) + y * s->pitch +
                                x * s->format->BytesPerPixel,
                            s->format->BytesPerPixel);
                const auto alpha =
                    static_cast<uint8_t>((px & s->format->Amask) >> s->format->Ashift);
                differing += coverage[(s->h - 1 - y) * s->w + x] != alpha ? 1 : 0;
            }
        EXPECT_EQ(differing, 0) << static_cast<uint32_t>(c) << " at " << size;
        SDL_FreeSurface(s);
        TTF_CloseFont(own);
        atlas.pendingTaken();
    }
    TTF_Quit();
}

TEST_F(GlRendererTest, ATextureDrawnSmallReadsTheMeanOfItsTexelsAndLargeEachOne) {
    // Red and blue texels in a checkerboard, odd in width so a halving repeats an edge.
    constexpr int kSide = 63;
    std::vector<uint8_t> px(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * kSide + x) * 4];
            const bool red = (x + y) % 2 == 0;
            p[0] = red ? 255 : 0;
            p[2] = red ? 0 : 255;
            p[3] = 255;
        }
    auto checker = std::make_shared<Texture>(kSide, kSide, std::move(px));
    GameObject* canvas = makeCanvas("HUD", 0);
    auto show = [&](Rect r) {
        Image* image = makeGraphic("Checker", canvas, r, {1, 1, 1, 1});
        image->setSprite({"", std::make_shared<Sprite>(checker, Rect(0, 0, kSide, kSide))});
    };
    show({0, 0, 8, 8});
    show({100, 0, kSide, kSide});
    const Pixels shot = draw();

    const Color32 small = shot.at(4, 4);
    EXPECT_NEAR(small.r, 128, 40) << describe(small);
    EXPECT_NEAR(small.b, 128, 40) << describe(small);
    const Color32 a = shot.at(100 + 31, 31), b = shot.at(100 + 32, 31);
    EXPECT_TRUE((reddish(a) && bluish(b)) || (bluish(a) && reddish(b)))
        << describe(a) << " beside " << describe(b);
}

TEST_F(GlRendererTest, FileTexturesAreReadWhenFirstDrawnAndLetTheirPixelsGoOnceUploaded) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("gunsight-textures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "UI");
    ASSERT_TRUE(writePng((dir / "UI/green.png").string(), 4, 4,
                         solidSprite({0, 255, 0, 255})->texture()->pixels()));
    ASSERT_TRUE(writePng((dir / "UI/blue.png").string(), 4, 4,
                         solidSprite({0, 0, 255, 255})->texture()->pixels()));
    Resources::setRoot(dir);
    auto made = solidSprite({255, 0, 0, 255});
    auto green = Texture::load("UI/green"), blue = Texture::load("UI/blue");
    Resources::setRoot({});
    ASSERT_TRUE(green && blue);
    EXPECT_EQ(green->width(), 4);
    EXPECT_FALSE(green->holdsPixels()) << "only the header is read at load";
    GameObject* canvas = makeCanvas("HUD", 0);
    auto show = [&](std::shared_ptr<Texture> t, float x) {
        Image* image = makeGraphic("Picture", canvas, {x, 0, 60, 60}, {1, 1, 1, 1});
        image->setSprite({"", std::make_shared<Sprite>(t, Rect(0, 0, 4, 4))});
        return &image->gameObject();
    };
    GameObject* shown[] = {show(made->texture(), 0), show(green, 70), show(blue, 140)};
    auto isGreen = [](Color32 c) { return c.g > 200 && c.r < 50 && c.b < 50; };

    Pixels px = draw();
    EXPECT_TRUE(reddish(px.at(30, 30))) << describe(px.at(30, 30));
    EXPECT_TRUE(isGreen(px.at(100, 30))) << describe(px.at(100, 30));
    EXPECT_TRUE(bluish(px.at(170, 30))) << describe(px.at(170, 30));
    EXPECT_TRUE(made->texture()->holdsPixels()) << "a picture made in code has no file";
    EXPECT_FALSE(green->holdsPixels() || blue->holdsPixels()) << "the driver holds them";

    // Hidden long enough for the renderer to free its copies, then shown again: one is read
    // from its file again, the other's file has gone in the meantime.
    for (GameObject* o : shown)
        o->setActive(false);
    for (int i = 0; i < 400; ++i)
        draw();
    std::filesystem::remove(dir / "UI/blue.png");
    for (GameObject* o : shown)
        o->setActive(true);
    log::Capture capture;
    px = draw();
    EXPECT_TRUE(reddish(px.at(30, 30))) << describe(px.at(30, 30));
    const Color32 w = px.at(170, 30);
    EXPECT_TRUE(w.r > 200 && w.g > 200 && w.b > 200) << "plain white: " << describe(w);
    EXPECT_TRUE(capture.contains("UI/blue.png cannot be read; it shows plain white"));
    EXPECT_FALSE(capture.contains("green.png"));
    EXPECT_TRUE(isGreen(px.at(100, 30))) << describe(px.at(100, 30));
    std::filesystem::remove_all(dir);
}

}  // namespace

// The scene is rendered at half size, 100 by 75, and enlarged, while the canvas is drawn at the
// full 200 by 150. The wide wall shows that the scene still arrives on the target, and the thin
// line that the UI was not enlarged with it.
TEST_F(GlRendererTest, BelowFullRenderScaleTheSceneIsScaledUpAndTheUiStaysSharp) {
    makeCamera({0, 0, 0});
    GameObject* obj = engine.world().createObject("Wall");
    obj->transform().setPosition({0, 0, 10});
    auto* wall = obj->addComponent<SpriteRenderer>();
    wall->setSprite({"", solidSprite({0, 0, 255, 255}, 1)});
    GameObject* canvas = makeCanvas("HUD", 0);
    // One pixel wide: at half size it would smear over its neighbours.
    makeGraphic("Line", canvas, {51, 0, 1, kHeight}, {1, 0, 0, 1});

    context->renderer()->setRenderScale({.automatic = false, .scale = 0.5f});
    const Pixels px = draw();
    // Describes the frame just drawn, so it is read before anything else is rendered.
    const FrameStats stats = context->renderer()->lastFrameStats();
    // The renderer is shared with the other tests, so the default scale is put back before the
    // checks.
    context->renderer()->setRenderScale({});

    EXPECT_FLOAT_EQ(stats.renderScale, 0.5f);
    EXPECT_TRUE(bluish(px.at(kWidth / 2, kHeight / 2))) << describe(px.at(kWidth / 2, kHeight / 2));
    EXPECT_TRUE(reddish(px.at(51, 40))) << describe(px.at(51, 40));
    // At half scale, columns 50 and 51 come from one scene pixel, so a line drawn into the scene
    // would redden this column too.
    EXPECT_FALSE(reddish(px.at(50, 40))) << describe(px.at(50, 40));
    EXPECT_FALSE(reddish(px.at(52, 40))) << describe(px.at(52, 40));
    EXPECT_FALSE(reddish(px.at(10, 10))) << "the sky is drawn where nothing stands";
}

TEST_F(GlRendererTest, TheSkyBrightensTowardTheHorizonAndShowsTheSunWhereItIs) {
    GameObject* sun = engine.world().createObject("Sun");
    // Shining along +Z and down: the camera looking back along -Z, tilted up, sees it.
    sun->transform().setEulerAngles({20, 0, 0});
    sun->addComponent<DirectionalLight>();
    Camera* cam = makeCamera({0, 0, 0});
    // The light travels along (0, -sin 20°, cos 20°), about (0, -0.34, 0.94). Pitching the camera
    // up 20° and turning it 180° makes it look along (0, 0.34, -0.94), the exact opposite, which
    // puts the sun at the centre of the picture.
    cam->transform().setEulerAngles({-20, 180, 0});

    const Pixels px = draw();
    const Color32 centre = px.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 235) << "the sun's disc: " << describe(centre);
    EXPECT_GT(centre.b, 235);
    // Away from the sun the sky is the gradient: bluer up, paler toward the horizon.
    const Color32 top = px.at(5, kHeight - 5), low = px.at(5, 5);
    // Red tells the two apart: deep blue has little of it, the pale horizon more. Both samples lie
    // in the left margin, away from the sun.
    EXPECT_LT(top.r, low.r) << describe(top) << " over " << describe(low);
    // Same height as the sun but 95 pixels to its left, so the bright spot must be a disc and not
    // a band across the sky.
    EXPECT_LT(px.at(5, kHeight / 2).r, 235) << "no disc far from the sun";
}

TEST_F(GlRendererTest, TheSunsDiscReachesInFromJustPastTheEdge) {
    GameObject* sun = engine.world().createObject("Sun");
    // The sun a degree past the right edge of the view, level with the camera.
    const float aspect = static_cast<float>(kWidth) / kHeight;
    const float halfWide = std::atan(std::tan(30 * kDeg2Rad) * aspect) * kRad2Deg;
    sun->transform().setEulerAngles({0, 180 + halfWide + 1, 0});
    sun->addComponent<DirectionalLight>();
    makeCamera({0, 0, 0});

    const Pixels px = draw();
    const Color32 edge = px.at(kWidth - 1, kHeight / 2), across = px.at(0, kHeight / 2);
    EXPECT_GT(edge.r, across.r + 60) << describe(edge) << " against " << describe(across);
    EXPECT_LT(px.at(kWidth - 1, kHeight - 1).r, edge.r) << "the disc is round, not a band";
}

// The sky leaves out what ground is sure to cover, and the ground then covers all of it: a
// frame of magenta drawn before leaves not one pixel behind, wherever the camera turns.
TEST_F(GlRendererTest, GroundCoversEveryPixelTheSkyLeavesOut) {
    // A 60 × 60 grid of gentle hills, 20 m cells, corners given to each face apart.
    auto ground = std::make_shared<Mesh>();
    constexpr int kCells = 60;
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            const int corners[6][2] = {{x, z}, {x, z + 1},     {x + 1, z + 1},
                                       {x, z}, {x + 1, z + 1}, {x + 1, z}};
            for (const auto& c : corners) {
                const float px = static_cast<float>(c[0] - kCells / 2) * 20,
                            pz = static_cast<float>(c[1] - kCells / 2) * 20;
                ground->indices.push_back(static_cast<uint32_t>(ground->positions.size()));
                ground->positions.push_back({px, 6 * std::sin(px / 50) * std::cos(pz / 40), pz});
            }
        }
    ground->recalculateNormals();
    ground->heightField = HeightField::of(*ground);
    ASSERT_TRUE(ground->heightField);
    auto green = std::make_shared<Material>();
    green->color = {0.2f, 0.7f, 0.2f, 1};
    GameObject* g = engine.world().createObject("Ground");
    g->addComponent<MeshFilter>()->setMesh(ground);
    g->addComponent<MeshRenderer>()->setMaterials({{"", green}});
    const int groundTriangles = static_cast<int>(ground->triangleCount());

    const Vec3 poses[][2] = {{{0, 30, 0}, {10, 0, 0}},
                             {{50, 20, -100}, {35, 40, 25}},
                             {{0, 200, 0}, {80, 0, 0}},
                             {{-500, 40, -500}, {5, 45, 0}},
                             {{100, 12, 200}, {20, 200, -60}}};
    for (const auto& [at, angles] : poses) {
        // Magenta everywhere, drawn as UI with no camera: the renderer then clears to black
        // and draws the overlay over all of it.
        GameObject* hud = makeCanvas("Magenta", 0);
        makeGraphic(hud->name() + " fill", hud, {0, 0, kWidth, kHeight}, {1, 0, 1, 1});
        g->setActive(false);
        draw();
        engine.world().destroy(*hud);
        g->setActive(true);
        Camera* cam = makeCamera(at);
        cam->transform().setEulerAngles(angles);
        const Pixels px = draw();
        const int triangles = context->renderer()->lastFrameStats().triangles;
        int magenta = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Color32 c = px.at(x, y);
                magenta += c.r > 200 && c.b > 200 && c.g < 60;
            }
        EXPECT_EQ(magenta, 0) << "camera at " << at.x << ", " << at.y << ", " << at.z;
        EXPECT_LT(triangles, groundTriangles + 2 * kSkyCells) << "some of the sky left out";
        engine.world().destroy(cam->gameObject());
    }
}
