/*
 * Checks how Util turns screen positions into world positions through the main camera. It needs an
 * engine, a screen size and one camera, so it does without the services fixture.
 */
#include "services/Util.h"

#include "platform/core/Input.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

#include <gtest/gtest.h>

using namespace gs;

namespace {

class UtilCameraTest : public testing::Test {
protected:
    void SetUp() override {
        Screen::setSize(800, 600);
        GameObject* o = GameObject::create("Main Camera");
        o->transform().setPosition({1, 2, -5});
        camera = o->addComponent<Camera>();
        camera->isMain = true;
    }
    // As a member it is constructed before SetUp runs, so the engine exists when the camera object
    // is created.
    Engine engine;
    Camera* camera = nullptr;
};

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

}  // namespace

TEST_F(UtilCameraTest, TouchPosIsThePointerRayAtTheGivenDepth) {
    struct Case {
        Vec2 pointer;
        float z;
    };
    // The middle and two opposite corners of the 800 by 600 screen. With the camera at z -5, a
    // world z of 10 is a camera depth of 15.
    for (const Case& c : {Case{{400, 300}, 10}, Case{{0, 0}, 20}, Case{{800, 600}, 3}}) {
        Input::pushPointer({PointerEvent::Kind::Down, c.pointer});
        engine.frame(1.0 / 60);
        Vec3 p = Util::getTouchPos(c.z);
        EXPECT_NEAR(p.z, c.z, 1e-3f);
        // The camera looks along +Z, so world depth z is camera depth z + 5.
        expectNear(p, camera->screenToWorldPoint({c.pointer.x, c.pointer.y, c.z + 5}));
    }
}

TEST_F(UtilCameraTest, CameraRectIsTheScreenAreaAtDepthZeroGrownByTheOffsets) {
    Vec3 a = camera->screenToWorldPoint({0, 0, 0});
    Vec3 b = camera->screenToWorldPoint({800, 600, 0});
    Rect r = Util::getCameraRect(3, 4);
    EXPECT_NEAR(r.x, a.x - 3, 1e-4f);
    EXPECT_NEAR(r.y, a.y - 4, 1e-4f);
    // The offset counts on both sides, so the width grows by 6 and the height by 8.
    EXPECT_NEAR(r.width, (b.x + 3) - (a.x - 3), 1e-4f);
    EXPECT_NEAR(r.height, (b.y + 4) - (a.y - 4), 1e-4f);
    EXPECT_EQ(Util::lastCameraRect(), r);
}
