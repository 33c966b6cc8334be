// The frame as built on the CPU, with no graphics context anywhere in this test program.

#include "platform/core/GameObject.h"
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
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/gl/FrameBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace gs;

namespace {

// Both the Screen size and the target size passed to the builder, so canvas units and target
// pixels agree. The aspect is 320 / 200 = 1.6, which the sun and sky tests build on.
constexpr int kWidth = 320, kHeight = 200;

using Kind = DrawCommand::Kind;
using Builtin = TextureRef::Builtin;

// A single face in the z = 0 plane of its object, so an object's own z is the depth of the whole
// mesh.
std::shared_ptr<Mesh> triangle() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    m->indices = {0, 1, 2};
    m->recalculateNormals();
    return m;
}

// Holds one engine, one builder and the shared assets for a test. gtest constructs a new fixture
// for each test, so worlds and builder state do not carry over from one to the next.
class FrameBuilderTest : public testing::Test {
protected:
    // The size is set through a static call and outlives the fixture, so it is set again before
    // each test rather than once.
    void SetUp() override { Screen::setSize(kWidth, kHeight); }

    // Steps the engine by a sixtieth of a second, then builds from the resulting world. The frame
    // comes back by reference, so a test that builds twice copies what it wants to compare before
    // the second call.
    const Frame& build() {
        engine.frame(1.0 / 60);
        return builder.build(engine.world(), kWidth, kHeight, 0);
    }

    GameObject* place(const std::string& name, Vec3 at) {
        GameObject* o = engine.world().createObject(name);
        o->transform().setPosition(at);
        return o;
    }
    // Sits at the origin unturned and looks along +Z, so the z given to the helpers below is also
    // the distance from the eye.
    void camera() { place("Camera", {0, 0, 0})->addComponent<Camera>()->isMain = true; }
    // Each call makes its own Material object but reuses the fixture's one mesh. The first test
    // still expects two white copies in one draw, so joining must go by what the material holds,
    // not by which object it is.
    MeshRenderer* mesh(const std::string& name, float z, bool transparent = false,
                       Color color = Color::white()) {
        GameObject* o = place(name, {0, 0, z});
        o->addComponent<MeshFilter>()->setMesh(shape);
        auto* r = o->addComponent<MeshRenderer>();
        Asset<Material> m;
        m.ptr = std::make_shared<Material>();
        m.ptr->transparent = transparent;
        m.ptr->color = color;
        r->setMaterials({m});
        return r;
    }
    // The sprite comes from the caller, who thereby decides whether two renderers share a texture
    // and can join into one draw.
    SpriteRenderer* sprite(const std::string& name, float z, std::shared_ptr<Sprite> s) {
        auto* r = place(name, {0, 0, z})->addComponent<SpriteRenderer>();
        r->setSprite({"", std::move(s)});
        return r;
    }
    GameObject* canvas() {
        GameObject* o = engine.world().createObject("HUD");
        o->addComponent<RectTransform>();
        o->addComponent<Canvas>();
        return o;
    }
    // Puts anchors and pivot at the parent's corner. With both anchors on one point, sizeDelta is
    // the full size and the anchored position is the corner's offset, so `r` reads directly as a
    // rectangle in the canvas.
    template <class G = Image>
    G* graphic(GameObject* parent, Rect r) {
        GameObject* o = engine.world().createObject("Graphic", parent);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->sizeDelta = r.size();
        rt->setAnchoredPosition({r.x, r.y});
        return o->template addComponent<G>();
    }

    // Reduces the frame to its command kinds, so one comparison checks both the number of draws
    // and their order.
    static std::vector<Kind> kinds(const Frame& f) {
        std::vector<Kind> out;
        for (const DrawCommand& c : f.commands)
            out.push_back(c.kind);
        return out;
    }

    // One pointer for the meshes of a test, which is what lets copies be drawn as instances.
    std::shared_ptr<Mesh> shape = triangle();
    // 2 × 2 texels of 4 bytes each make the 16 bytes, all 255 for opaque white.
    std::shared_ptr<Texture> texture =
        std::make_shared<Texture>(2, 2, std::vector<uint8_t>(16, 255));
    Engine engine;
    FrameBuilder builder;
};

// The objects are created in an order that differs from the expected one, so the result can only
// come from sorting. Opaque draws run near to far; blended ones run far to near, because blending
// needs what lies behind to be drawn first.
TEST_F(FrameBuilderTest, TheSkyThenOpaqueMeshesNearToFarThenBlendedRunsJoinedByState) {
    camera();
    mesh("Far", 40);
    mesh("Red", 30, false, {1, 0, 0, 1});
    mesh("Near", 10);
    mesh("Glass", 20, true);
    mesh("Pane", 50, true);
    auto shared = std::make_shared<Sprite>(texture, Rect{0, 0, 2, 2});
    sprite("A", 30, shared);
    sprite("B", 25, shared);

    const Frame& f = build();
    // Traced by depth: the sky, white at 10 and 40 as one draw, red at 30, then the blended Pane
    // at 50, the sprites at 30 and 25 as one stream, and Glass at 20. White precedes red because
    // its nearest copy, at 10, decides its place.
    ASSERT_EQ(kinds(f), (std::vector<Kind>{Kind::Sky, Kind::Mesh, Kind::Mesh, Kind::Mesh,
                                           Kind::Stream, Kind::Mesh}));
    // Copies of one mesh in one material are one draw, placed by its nearest copy, their
    // instances near to far.
    const DrawCommand& white = f.commands[1];
    ASSERT_EQ(white.instanceCount, 2u);
    // Element 14 is the z of the translation in a column-major matrix, so it names the object by
    // the depth it was placed at.
    EXPECT_FLOAT_EQ(f.instances[white.firstInstance].model[14], 10);
    EXPECT_FLOAT_EQ(f.instances[white.firstInstance + 1].model[14], 40);
    const DrawCommand& red = f.commands[2];
    ASSERT_EQ(red.instanceCount, 1u);
    EXPECT_EQ(red.color, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(f.instances[red.firstInstance].model[14], 30);
    // Blended meshes stay one draw each, far to near among the sprites.
    EXPECT_TRUE(f.commands[3].transparent);
    EXPECT_FLOAT_EQ(f.instances[f.commands[3].firstInstance].model[14], 50);
    EXPECT_FLOAT_EQ(f.instances[f.commands[5].firstInstance].model[14], 20);
    const DrawCommand& sprites = f.commands[4];
    // Each sprite is a quad of two triangles, so 2 × 6 indices. The quad's corners are shared,
    // which gives 2 × 4 = 8 vertices further down.
    EXPECT_EQ(sprites.count, 12u) << "two sprites sharing a texture are one draw";
    EXPECT_EQ(sprites.state.texture, TextureRef::of(texture.get()));
    EXPECT_EQ(sprites.state.space, StreamSpace::World);
    // Sprites in the world must be hidden by nearer opaque meshes, which were drawn before them.
    EXPECT_TRUE(sprites.state.depthTest);
    EXPECT_EQ(f.vertices.size(), 8u);
    // Two white, one red and one for each of the two blended meshes; sprites go through the vertex
    // stream and add no instances.
    EXPECT_EQ(f.instances.size(), 5u);
    EXPECT_TRUE(f.view.hasCamera);
}

// Far and Near share a texture, but joining them would draw one of them out of depth order
// relative to Middle. Order wins over fewer draws, so the run is split in three.
TEST_F(FrameBuilderTest, AnotherTextureBetweenBreaksTheRunAndBuildingAgainStartsAfresh) {
    camera();
    auto a = std::make_shared<Sprite>(texture, Rect{0, 0, 2, 2});
    auto other = std::make_shared<Texture>(2, 2, std::vector<uint8_t>(16, 128));
    sprite("Far", 30, a);
    sprite("Middle", 20, std::make_shared<Sprite>(other, Rect{0, 0, 2, 2}));
    sprite("Near", 10, a);

    // Only the count is kept, since the next build may reuse the frame behind the reference.
    const size_t draws = build().commands.size();
    EXPECT_EQ(draws, 4u) << "the sky and three runs";
    const Frame& again = build();
    EXPECT_EQ(again.commands.size(), draws);
    // Three quads give 3 × 4 vertices and 3 × 6 indices. Twice these numbers would mean that the
    // first build's geometry was still in the lists.
    EXPECT_EQ(again.vertices.size(), 12u);
    EXPECT_EQ(again.indices.size(), 18u);
}

TEST_F(FrameBuilderTest, UiGoesOnTopInScreenSpaceWithTextOnTheGlyphTexture) {
    camera();
    mesh("Ground", 10);
    GameObject* hud = canvas();
    // Only this image is given a colour; the next keeps its default. Both are still expected in
    // one draw, so tint must not be part of the state that splits runs.
    graphic(hud, {0, 0, 100, 20})->setColor({1, 0, 0, 1});
    graphic(hud, {0, 30, 50, 20});
    auto* label = graphic<Text>(hud, {0, 60, 200, 40});
    label->setText("Hi");

    const Frame& f = build();
    // A lower bound, because the text may add draws or none. It also guards the indexing up to
    // commands[2] below.
    ASSERT_GE(f.commands.size(), 3u);
    EXPECT_EQ(f.commands[0].kind, Kind::Sky);
    EXPECT_EQ(f.commands[1].kind, Kind::Mesh);
    const DrawCommand& images = f.commands[2];
    EXPECT_EQ(images.kind, Kind::Stream);
    EXPECT_EQ(images.state.space, StreamSpace::Screen);
    EXPECT_FALSE(images.state.depthTest);
    EXPECT_FALSE(images.state.fog);
    EXPECT_EQ(images.state.texture.builtin, Builtin::White);
    EXPECT_EQ(images.count, 12u) << "two plain images in one draw";
    // Texts need glyphs from an atlas; without one installed the text may draw nothing, but
    // whatever it draws samples the glyph texture.
    for (size_t i = 3; i < f.commands.size(); ++i)
        EXPECT_EQ(f.commands[i].state.texture.builtin, Builtin::Glyphs);
    // The screen projection maps the canvas's pixels onto the whole target.
    const Vec3 corner = f.view.screenProjection.transformPoint({kWidth, kHeight, 0});
    // The point (320, 200) lands on (1, 1), the top right of clip space, so canvas y grows upward.
    EXPECT_FLOAT_EQ(corner.x, 1);
    EXPECT_FLOAT_EQ(corner.y, 1);
}

// Mipmaps only help where texels are shrunk onto fewer pixels; a UI image drawn at its
// texture's size or larger samples without them.
TEST_F(FrameBuilderTest, UiImagesSampleMipmapsOnlyWhereTheyAreDrawnSmallerThanTheirTexels) {
    // The sprite's rectangle is in texels and the size in canvas units, which equal target pixels
    // here.
    struct Case {
        Rect spriteRect;
        Vec2 size;
        bool mipmapped;
    };
    // Shrinking on one axis is enough: 64×32 drawn at 64×16 loses only height, 32×32 at 20×32 only
    // width. The 32×32 sprite at its own size stays without mipmaps although its texture is 64
    // wide, so the sprite's rectangle counts, not the texture.
    const Case cases[] = {
        {{0, 0, 64, 32}, {64, 32}, false}, {{0, 0, 64, 32}, {640, 320}, false},
        {{0, 0, 64, 32}, {32, 16}, true},  {{0, 0, 64, 32}, {64, 16}, true},
        {{0, 0, 32, 32}, {32, 32}, false}, {{0, 0, 32, 32}, {20, 32}, true},
    };
    // No camera is placed, so no sky command comes first and command i belongs to case i.
    GameObject* hud = canvas();
    // A texture each, so no two images share a draw.
    std::vector<std::shared_ptr<Texture>> textures;
    for (const Case& c : cases) {
        textures.push_back(
            std::make_shared<Texture>(64, 32, std::vector<uint8_t>(64 * 32 * 4, 255)));
        graphic(hud, {0, 0, c.size.x, c.size.y})
            ->setSprite({"", std::make_shared<Sprite>(textures.back(), c.spriteRect)});
    }
    const Frame& f = build();
    ASSERT_EQ(f.commands.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(f.commands[i].state.mipmapped, c.mipmapped)
            << "sprite " << c.spriteRect.width << "x" << c.spriteRect.height << " drawn "
            << c.size.x << "x" << c.size.y;
    }
}

// Meshes and sprites in the world need a view to be placed by, so they drop out together with the
// sky. The canvas is laid out in screen space and remains.
TEST_F(FrameBuilderTest, WithoutACameraOnlyTheOverlayIsBuiltAndNoSky) {
    mesh("Ground", 10);
    sprite("Puff", 5, std::make_shared<Sprite>(texture, Rect{0, 0, 2, 2}));
    graphic(canvas(), {0, 0, 10, 10});

    const Frame& f = build();
    EXPECT_FALSE(f.view.hasCamera);
    ASSERT_EQ(kinds(f), std::vector<Kind>{Kind::Stream});
    EXPECT_EQ(f.commands[0].state.space, StreamSpace::Screen);
}

// The emitter moves away from the camera as it emits, so newer puffs are farther. Emission order
// is therefore near to far, the reverse of what blending needs, and the builder has to sort.
TEST_F(FrameBuilderTest, ParticlesStreamFarToNearFacingTheCamera) {
    camera();
    auto* ps = place("Smoke", {0, 0, 0})->addComponent<ParticleSystem>();
    // In world space a puff stays where it was born; in local space the puffs would follow the
    // emitter and end up at one depth.
    ps->simulationSpace = ParticleSystem::SimulationSpace::World;
    // Twenty frames last a third of a second, far less than this lifetime, so no puff dies. With
    // zero speed each also keeps its birth depth.
    ps->startLifetime = 10;
    ps->startSpeed = 0;
    ps->startSize = 1;
    // At 30 a second and 60 frames a second, about one puff is born every other frame, roughly ten
    // over the loop.
    ps->rateOverTime = 30;
    for (int i = 0; i < 20; ++i) {
        ps->transform().setPosition({0, 0, 5.0f + static_cast<float>(i)});
        engine.frame(1.0 / 60);
    }
    // Calls the builder directly, since the fixture's build() would step the engine once more.
    const Frame& f = builder.build(engine.world(), kWidth, kHeight, 0);
    ASSERT_EQ(kinds(f), (std::vector<Kind>{Kind::Sky, Kind::Stream}));
    EXPECT_EQ(f.commands[1].state.texture.builtin, Builtin::SoftDisc);
    // Eight vertices are two puffs, the fewest for which the order check below compares anything.
    ASSERT_GE(f.vertices.size(), 8u);
    float last = 1e9f;
    // Four vertices make a puff, and q and q + 2 are opposite corners. Equal z across the diagonal
    // shows the quad is square to a view along +Z.
    for (size_t q = 0; q < f.vertices.size(); q += 4) {
        // All four corners of a puff share its distance along the view.
        EXPECT_FLOAT_EQ(f.vertices[q].position[2], f.vertices[q + 2].position[2]);
        EXPECT_LE(f.vertices[q].position[2], last) << "puff " << q / 4;
        last = f.vertices[q].position[2];
    }
}

// The screen rectangle the sun's disc is drawn over, for a camera at the origin looking along
// +Z with a 60° vertical view at the fixture's aspect.
TEST(SunDiscBoundsTest, CoversTheConeWhereItIsInViewAndNothingElse) {
    const float aspect = static_cast<float>(kWidth) / kHeight;
    // The eye is at the origin and unturned, so the projection alone serves as the view-projection
    // matrix.
    const Mat4 vp = Mat4::perspective(60, aspect, 0.3f, 1000);
    // The 60° is vertical, so the horizontal half angle has to go through the tangent: atan(tan
    // 30° × 1.6) is about 42.7°, not 30° × 1.6 = 48°.
    const float halfWide = std::atan(std::tan(30 * kDeg2Rad) * aspect) * kRad2Deg;
    // The edge is stored as the cosine of the angle between the sun's centre and the rim, hence
    // the acos.
    const float cone = std::acos(kSunDiscEdge) * kRad2Deg;
    // Yaw turns from +Z toward +X and pitch raises toward +Y, so (0, 0) is straight ahead and (90,
    // 0) is to the right.
    auto toward = [](float yawDegrees, float pitchDegrees) {
        const float y = yawDegrees * kDeg2Rad, p = pitchDegrees * kDeg2Rad;
        return Vec3{std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
    };
    struct Case {
        const char* name;
        Vec3 toSun;
        bool shows;
    };
    const Case cases[] = {
        {"ahead", toward(0, 0), true},
        {"up and to the left", toward(-20, 25), true},
        {"centre past the right edge, disc reaching in", toward(halfWide + cone / 2, 0), true},
        {"past the top edge, disc reaching in", toward(0, 30 + cone / 2), true},
        {"beyond the right edge by more than the disc", toward(halfWide + cone * 1.2f, 0), false},
        {"square to the view, across the eye's plane", toward(90, 0), false},
        {"behind", toward(180, 0), false},
        {"straight up", {0, 1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Rect> r = sunDiscBounds(vp, {}, c.toSun, kSunDiscEdge);
        ASSERT_EQ(r.has_value(), c.shows);
        if (!r)
            continue;
        EXPECT_GE(r->min().x, -1);
        EXPECT_GE(r->min().y, -1);
        EXPECT_LE(r->max().x, 1);
        EXPECT_LE(r->max().y, 1);
        // Every direction on the cone's edge that lands on the screen lands inside, and the
        // rectangle is not much larger than what they span.
        const Vec3 s = c.toSun.normalized();
        // The helper axis must not be parallel to the sun's direction, or the cross product
        // vanishes. Up serves for low suns; from a y of 0.5, a pitch of 30°, right is used
        // instead.
        const Vec3 t = cross(s, std::abs(s.y) < 0.5f ? Vec3::up() : Vec3::right()).normalized();
        const Vec3 b = cross(s, t);
        // A unit direction plus a perpendicular of length tan(cone) lies exactly `cone` away from
        // it. The sum is longer than one, which the divide by w cancels.
        const float reach = std::tan(cone * kDeg2Rad);
        // Starts inside out, so the first projected point replaces both corners.
        Vec2 low{1, 1}, high{-1, -1};
        for (int i = 0; i < 256; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / 256;
            float clip[4];
            vp.transform4(s + (t * std::cos(a) + b * std::sin(a)) * reach, clip);
            // A point with w at or below zero is not in front of the eye, and dividing by it would
            // mirror it onto the screen.
            if (clip[3] <= 0)
                continue;
            // Points off the screen are pulled to its edge, because the rectangle is cut off there
            // as well.
            const Vec2 p{std::clamp(clip[0] / clip[3], -1.0f, 1.0f),
                         std::clamp(clip[1] / clip[3], -1.0f, 1.0f)};
            EXPECT_TRUE(r->contains(p)) << p.x << ", " << p.y;
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        // Allows a tenth more than the sampled span, plus a small constant that matters when only
        // a sliver of the disc is in view.
        EXPECT_LT(r->width, (high.x - low.x) * 1.1f + 0.01f);
        EXPECT_LT(r->height, (high.y - low.y) * 1.1f + 0.01f);
    }
}

TEST_F(FrameBuilderTest, TheViewCarriesWhereTheSunsDiscMayShow) {
    camera();
    GameObject* sun = place("Sun", {});
    // The light shines along its forward axis and the sun stands the opposite way. Turned by 180°
    // it shines toward -Z, which puts the disc ahead of a camera looking along +Z.
    sun->addComponent<DirectionalLight>();
    // Shining toward the camera from straight ahead.
    sun->transform().setEulerAngles({0, 180, 0});
    const std::optional<Rect> ahead = build().view.sunDisc;
    ASSERT_TRUE(ahead.has_value());
    EXPECT_TRUE(ahead->contains({0, 0}));
    // From behind the camera: nowhere.
    sun->transform().setEulerAngles({0, 0, 0});
    EXPECT_FALSE(build().view.sunDisc.has_value());
}

}  // namespace

// Hills `rise` high over a 1000 m square from -500 to 500, corners given to each face apart.
std::shared_ptr<Mesh> hills(float rise) {
    auto m = std::make_shared<Mesh>();
    constexpr int kCells = 20;
    constexpr float kSize = 50, kFrom = -500;
    auto height = [rise](float x, float z) {
        // The product of sine and cosine stays within -1 to 1, so the height stays within 0 to
        // `rise`. At x = 0 it is exactly half of `rise`.
        return rise * (std::sin(x / 90) * std::cos(z / 70) + 1) / 2;
    };
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            // Two triangles per cell, both wound so that the cross product of their edges points
            // up.
            const int corners[6][2] = {{x, z}, {x, z + 1},     {x + 1, z + 1},
                                       {x, z}, {x + 1, z + 1}, {x + 1, z}};
            for (const auto& c : corners) {
                const float px = kFrom + static_cast<float>(c[0]) * kSize,
                            pz = kFrom + static_cast<float>(c[1]) * kSize;
                // Taken before the push, so it is the index of the vertex about to be added.
                // Corners are never shared: 20 × 20 × 6 = 2400 vertices.
                m->indices.push_back(static_cast<uint32_t>(m->positions.size()));
                m->positions.push_back({px, height(px, pz), pz});
            }
        }
    m->recalculateNormals();
    m->heightField = HeightField::of(*m);
    return m;
}

// Where along `ray` it first meets a face of `m` placed by `model`, if anywhere.
std::optional<Vec3> firstHit(const Mesh& m, const Mat4& model, const Ray& ray) {
    // Tests each triangle in world space and keeps the smallest distance. It does not use the
    // height field, so it checks the builder's answer independently.
    std::optional<float> best;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3 a = model.transformPoint(m.positions[m.indices[t]]);
        const Vec3 e1 = model.transformPoint(m.positions[m.indices[t + 1]]) - a;
        const Vec3 e2 = model.transformPoint(m.positions[m.indices[t + 2]]) - a;
        const Vec3 p = cross(ray.direction, e2);
        const float det = dot(e1, p);
        // A determinant near zero means the ray runs parallel to the face or the face has no area.
        // Its sign is not tested, so faces are hit from either side.
        if (std::abs(det) < 1e-9f)
            continue;
        const Vec3 s = ray.origin - a;
        const float u = dot(s, p) / det;
        const Vec3 q = cross(s, e1);
        const float v = dot(ray.direction, q) / det;
        const float d = dot(e2, q) / det;
        // u and v are the weights of the second and third corners; the hit is inside when neither
        // is negative and they sum to at most one. Requiring d > 0 drops faces behind the origin.
        if (u >= 0 && v >= 0 && u + v <= 1 && d > 0 && (!best || d < *best))
            best = d;
    }
    if (!best)
        return std::nullopt;
    return ray.origin + ray.direction * *best;
}

TEST_F(FrameBuilderTest, TheSkyIsLeftOutOnlyWhereTheGroundCoversEveryPixel) {
    // On nearly flat ground the sky's edge is the floor's edge itself, with no hill in front.
    const auto high = hills(80), low = hills(0.5f);
    // Without a height field the cases that expect no hidden cells could pass for the wrong
    // reason, so its presence is checked first.
    ASSERT_TRUE(high->heightField);
    ASSERT_TRUE(low->heightField);
    struct Case {
        const char* what;
        Vec3 eye, angles;
        float far = 2000;
        Vec3 groundScale{1, 1, 1};
        float groundTurn = 0;
        bool someHidden = true;
        bool flat = false;
    };
    // Eye heights are chosen against the ground at x = 0. The hills are 80 / 2 = 40 high there, so
    // an eye at 40.4 clears them by 0.4; flat ground is at 0.25, so 1.2 clears it by 0.95 and 0.5
    // by only 0.25. Mirroring on one axis reverses the winding of the faces.
    const Case cases[] = {
        {"level over the hills", {0, 120, -300}, {0, 0, 0}},
        {"diving", {0, 150, 0}, {60, 20, 0}},
        {"banked", {-100, 110, 0}, {10, 45, 40}},
        {"looking down from high up", {0, 900, 0}, {85, 0, 0}},
        {"near the edge, looking out past it", {0, 130, 450}, {50, 0, 0}},
        {"upside down", {0, 150, 0}, {30, 0, 180}},
        {"a far plane short of the ground's end", {0, 130, -400}, {25, 0, 0}, 300},
        {"a far plane short of flat ground",
         {0, 30, -400},
         {10, 0, 0},
         60,
         {1, 1, 1},
         0,
         true,
         true},
        {"just clear of flat ground", {0, 1.2f, 0}, {20, 0, 0}, 2000, {1, 1, 1}, 0, true, true},
        {"closer to flat ground than the near plane reaches",
         {0, 0.5f, 0},
         {20, 0, 0},
         2000,
         {1, 1, 1},
         0,
         false,
         true},
        {"over turned and scaled ground", {0, 200, 0}, {20, 0, 0}, 3000, {2, 2, 2}, 30},
        {"under the ground", {0, -10, 0}, {20, 0, 0}, 2000, {1, 1, 1}, 0, false},
        {"beside the ground", {0, 120, -700}, {20, 0, 0}, 2000, {1, 1, 1}, 0, false},
        {"skimming the ground closer than the near plane reaches",
         {0, 40.4f, 0},
         {30, 0, 0},
         2000,
         {1, 1, 1},
         0,
         false},
        {"over mirrored ground", {0, 200, 0}, {30, 0, 0}, 2000, {-1, 1, 1}, 0, false},
    };
    for (const Case& c : cases) {
        const auto& ground = c.flat ? low : high;
        World& world = engine.world();
        GameObject* g = world.createObject("Ground");
        g->transform().setLocalScale(c.groundScale);
        g->transform().setEulerAngles({0, c.groundTurn, 0});
        g->addComponent<MeshFilter>()->setMesh(ground);
        g->addComponent<MeshRenderer>();
        GameObject* eye = world.createObject("Camera");
        eye->transform().setPosition(c.eye);
        eye->transform().setEulerAngles(c.angles);
        auto* cam = eye->addComponent<Camera>();
        cam->isMain = true;
        cam->farClipPlane = c.far;
        const Frame& f = build();
        const auto hidden = f.view.skyHidden;
        // Checks only whether some cell is left out, not how many, so the builder may be cautious.
        // The loop below then checks the cells it did leave out.
        EXPECT_EQ(hidden.any(), c.someHidden) << c.what << ": " << hidden.count() << " cells";

        // Every pixel of a left-out cell looks at ground between the near and far planes.
        const Mat4 model = g->transform().localToWorldMatrix();
        const Vec3 forward = eye->transform().forward();
        // The size of one sky cell in pixels, kept as a float because the division need not come
        // out even.
        const float cw = static_cast<float>(kWidth) / kSkyColumns,
                    ch = static_cast<float>(kHeight) / kSkyRows;
        for (int cell = 0; cell < kSkyCells; ++cell) {
            if (!hidden[static_cast<size_t>(cell)])
                continue;
            const float x0 = static_cast<float>(cell % kSkyColumns) * cw,
                        y0 = static_cast<float>(cell / kSkyColumns) * ch;
            // Samples the four corner pixels and the middle of the cell. The offsets aim at pixel
            // centres: at fx = 1 the x is x0 + cw - 0.5, the centre of the last pixel.
            for (auto [fx, fy] : {std::pair{0.0f, 0.0f}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 0.5f}}) {
                const Vec3 pixel{x0 + 0.5f + fx * (cw - 1), y0 + 0.5f + fy * (ch - 1), 0};
                const std::optional<Vec3> hit =
                    firstHit(*ground, model, cam->screenPointToRay(pixel));
                ASSERT_TRUE(hit) << c.what << ": cell " << cell << " shows no ground";
                // Depth is measured along the camera's forward axis, not along the ray, because
                // the near and far planes are. Toward the corners of the view the distance along
                // the ray is longer.
                const float depth = dot(*hit - c.eye, forward);
                EXPECT_GT(depth, cam->nearClipPlane) << c.what << ": cell " << cell;
                EXPECT_LT(depth, c.far) << c.what << ": cell " << cell;
            }
        }
        // Removes this case's objects and runs a frame before the next case adds its own, so that
        // two grounds or two main cameras are not built together.
        world.destroy(*g);
        world.destroy(*eye);
        engine.frame(1.0 / 60);
    }
}
