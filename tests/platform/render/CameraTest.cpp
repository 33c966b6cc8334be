/*
 * Checks how a Camera maps world points to the screen and back, which camera counts as the main
 * one, and what Screen reports for missing or empty values. Cameras are made in the fixture's
 * world and questioned directly, mostly without running a frame. The screen size is static state
 * that the cameras read, so the fixture sets it before each test and puts it back afterwards. On
 * the 1280 by 720 screen used here the centre is (640, 360).
 */
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

#include <gtest/gtest.h>

using namespace gs;

namespace {

class CameraTest : public testing::Test {
protected:
    void SetUp() override {
        Screen::setSize(1280, 720);
        Screen::setDpi(0);
    }
    // One test leaves the screen at 800 by 1200, which would shift the expected pixels of whatever
    // runs next.
    void TearDown() override { Screen::setSize(1280, 720); }

    // The pose is given in world space, and the lens settings stay at their defaults. The camera
    // belongs to the world, so the reference is good until its object is destroyed.
    Camera& makeCamera(Vec3 position, Vec3 euler, bool isMain = true) {
        GameObject* o = engine.world().createObject("camera");
        o->transform().setPosition(position);
        o->transform().setEulerAngles(euler);
        auto* c = o->addComponent<Camera>();
        c->isMain = isMain;
        return *c;
    }

    Engine engine;
};

TEST_F(CameraTest, OpticalAxisMeetsTheScreenCentre) {
    struct Pose {
        Vec3 position;
        Vec3 euler;
    };
    // From no rotation to a pose with all three angles set, so that a wrong order of rotations
    // would show.
    const Pose poses[] = {
        {{0, 0, 0}, {0, 0, 0}}, {{3, -2, 7}, {10, 30, 0}}, {{-50, 94, -82}, {60, 200, 15}}};
    for (const Pose& p : poses) {
        Camera& cam = makeCamera(p.position, p.euler);
        Vec3 forward = cam.transform().forward();

        // A point 25 units straight ahead must land on the centre, whatever the pose.
        Vec3 s = cam.worldToScreenPoint(p.position + forward * 25);
        EXPECT_NEAR(s.x, 640, 1e-2f);
        EXPECT_NEAR(s.y, 360, 1e-2f);
        EXPECT_NEAR(s.z, 25, 1e-3f) << "depth in world units along the facing axis";

        Ray ray = cam.screenPointToRay({640, 360, 0});
        EXPECT_TRUE(nearlyEqual(ray.direction, forward, 1e-5f));
        // The ray starts on the near plane, not at the camera itself.
        EXPECT_TRUE(nearlyEqual(ray.origin, p.position + forward * cam.nearClipPlane, 1e-4f));
        // The reference dies with its object; the next pose gets a camera of its own.
        engine.world().destroy(cam.gameObject());
        engine.frame(1.0 / 60);
    }
}

TEST_F(CameraTest, ScreenAxesPointRightAndUp) {
    // At the origin without rotation the camera looks along +Z, so z is the depth of the points
    // below.
    Camera& cam = makeCamera({0, 0, 0}, {0, 0, 0});
    Vec3 right = cam.worldToScreenPoint({1, 0, 10});
    Vec3 up = cam.worldToScreenPoint({0, 1, 10});
    EXPECT_GT(right.x, 640);
    EXPECT_NEAR(right.y, 360, 1e-3f);
    EXPECT_GT(up.y, 360);
    EXPECT_NEAR(up.x, 640, 1e-3f);

    // The top edge of the screen lies half the field of view above the axis.
    Vec3 top = cam.worldToScreenPoint({0, std::tan(30 * kDeg2Rad) * 10, 10});
    // At depth 10 the top edge is tan 30° × 10, about 5.77 units up, which makes the default
    // vertical field of view 60 degrees.
    EXPECT_NEAR(top.y, 720, 1e-2f);
    // And the right edge at the same angle scaled by the aspect.
    Vec3 edge = cam.worldToScreenPoint({std::tan(30 * kDeg2Rad) * 10 * 1280 / 720.0f, 0, 10});
    // 5.77 × 1280 / 720 is about 10.26 units to the right.
    EXPECT_NEAR(edge.x, 1280, 1e-2f);

    // The depth keeps its sign, so a negative z tells that the point is behind the camera.
    Vec3 behind = cam.worldToScreenPoint({0, 0, -5});
    EXPECT_NEAR(behind.z, -5, 1e-5f);
}

TEST_F(CameraTest, ScreenPointsRoundTripThroughTheWorld) {
    Camera& cam = makeCamera({4, 5, -6}, {20, 70, 5});
    // Two opposite corners, a distant point and one close to the camera; z is the depth to place
    // the point at.
    const Vec3 screens[] = {{0, 0, 3}, {1280, 720, 40}, {100, 650, 280}, {640, 360, 0.5f}};
    for (Vec3 s : screens) {
        Vec3 world = cam.screenToWorldPoint(s);
        Vec3 back = cam.worldToScreenPoint(world);
        EXPECT_TRUE(nearlyEqual(back, s, 2e-2f)) << s.x << "," << s.y << "," << s.z;

        // The ray through the point passes the world point.
        Ray ray = cam.screenPointToRay(s);
        Vec3 toPoint = world - ray.origin;
        // What remains of toPoint without its part along the ray is the distance from the point to
        // the ray. This needs a direction of length 1.
        Vec3 along = ray.direction * dot(toPoint, ray.direction);
        EXPECT_LT((toPoint - along).length(), 1e-3f);
    }
}

// The camera keeps its matrices between questions; each change that moves what it sees must
// reach the next answer, which is checked against a camera made afresh where it now stands.
TEST_F(CameraTest, ScreenPointsFollowEveryChangeToTheCameraItsParentsAndTheScreen) {
    GameObject* rig = engine.world().createObject("rig");
    rig->transform().setPosition({1, 2, 3});
    GameObject* mount = engine.world().createObject("mount");
    mount->transform().setPosition({-4, 0, 9});
    Camera& cam = makeCamera({0, 1, -2}, {5, 10, 0}, false);
    // With false the local pose is kept, so the position given above becomes an offset from the
    // rig.
    cam.transform().setParent(&rig->transform(), false);

    struct Case {
        const char* what;
        // The camera, its parent and another object it may be mounted on.
        void (*change)(Camera&, GameObject&, GameObject&);
    };
    const Case cases[] = {
        {"the camera moves",
         [](Camera& c, GameObject&, GameObject&) {
             c.transform().setLocalPosition({0, 3, -2});
         }},
        {"the camera turns",
         [](Camera& c, GameObject&, GameObject&) {
             c.transform().setLocalEulerAngles({5, 40, 0});
         }},
        {"its parent moves",
         [](Camera&, GameObject& r, GameObject&) {
             r.transform().setPosition({6, 2, 3});
         }},
        {"its parent turns",
         [](Camera&, GameObject& r, GameObject&) {
             r.transform().setEulerAngles({0, 90, 0});
         }},
        {"it is mounted elsewhere, keeping its local pose",
         [](Camera& c, GameObject& r, GameObject& m) {
             // As often written to as the old parent, so that only the move tells.
             while (m.transform().version() < r.transform().version())
                 m.transform().setPosition(m.transform().position() + Vec3{1, 0, 0});
             // The loop can only raise the mount's version, so this fails if the mount began ahead
             // of the rig.
             ASSERT_EQ(m.transform().version(), r.transform().version());
             c.transform().setParent(&m.transform(), false);
         }},
        {"the field of view", [](Camera& c, GameObject&, GameObject&) { c.fieldOfView = 40; }},
        {"the near plane", [](Camera& c, GameObject&, GameObject&) { c.nearClipPlane = 1; }},
        {"the far plane", [](Camera& c, GameObject&, GameObject&) { c.farClipPlane = 50; }},
        {"the screen", [](Camera&, GameObject&, GameObject&) { Screen::setSize(800, 1200); }},
    };
    const Vec3 world{2, 4, 30};
    // The changes add up: each case starts from the camera as the one before left it.
    for (const Case& k : cases) {
        // Asked before the change so that there are kept matrices which could go stale.
        cam.worldToScreenPoint(world);
        k.change(cam, *rig, *mount);
        Camera& fresh = makeCamera(cam.transform().position(), {0, 0, 0}, false);
        // The rotation is copied whole, with no detour through Euler angles. The fresh camera has
        // no parent, so its own pose is the world pose.
        fresh.transform().setRotation(cam.transform().rotation());
        fresh.fieldOfView = cam.fieldOfView;
        fresh.nearClipPlane = cam.nearClipPlane;
        fresh.farClipPlane = cam.farClipPlane;
        EXPECT_TRUE(
            nearlyEqual(cam.worldToScreenPoint(world), fresh.worldToScreenPoint(world), 1e-3f))
            << k.what;
    }
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledOneMarkedMain) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Made first but not marked main, so it must be passed over.
    Camera& ui = makeCamera({0, 0, 0}, {0, 0, 0}, false);
    Camera& first = makeCamera({0, 0, 0}, {0, 0, 0});
    Camera& second = makeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), &first);
    first.setEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    // Deactivating the object rules its camera out just as disabling the component does.
    second.gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    (void)ui;
}

TEST(ScreenTest, DensityFallsBackWhenTheDisplayReportsNone) {
    Engine engine;
    Screen::setDpi(0);
    EXPECT_EQ(Screen::dpi(), 160);
    Screen::setDpi(401);
    EXPECT_EQ(Screen::dpi(), 401);
    Screen::setDpi(0);
    // Sizes are held to at least 1, so a ratio of width to height never divides by zero.
    Screen::setSize(0, 0);
    EXPECT_EQ(Screen::width(), 1);
    EXPECT_EQ(Screen::height(), 1);
    // There is no fixture here to put the size back for later tests.
    Screen::setSize(1280, 720);
}

}  // namespace
