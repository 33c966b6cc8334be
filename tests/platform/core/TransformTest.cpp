/*
 * Checks the sign and order of Euler rotations, the reported angle range, and how world poses
 * follow parents, reparenting and lookAt(). Vectors are compared within a tolerance, since
 * rotations go through quaternion arithmetic. GameObject::create() takes no world, so the tests
 * that build objects start an Engine first.
 */
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

using namespace gs;

namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(Transform, EulerConventionTurnsAxesAsDocumented) {
    // Positive pitch lowers the facing axis, positive yaw turns it right, positive roll
    // leans the up axis left.
    expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), {0, -1, 0});
    expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), {1, 0, 0});
    expectNear(Quat::euler(0, 0, 90) * Vec3::up(), {-1, 0, 0});
    // Roll first, then pitch, then yaw, about fixed axes.
    Quat q = Quat::euler(30, 40, 50);
    // The rightmost factor acts first: roll 50, then pitch 30, then yaw 40.
    Quat expected = Quat::angleAxis(40, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) *
                    Quat::angleAxis(50, Vec3::forward());
    EXPECT_LT(angleBetween(q, expected), 0.1f);
}

TEST(Transform, EulerAnglesAreReportedInZeroTo360) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{-10, 0, 0}, {350, 0, 0}},   {{0, -45, 0}, {0, 315, 0}}, {{0, 0, -30}, {0, 0, 330}},
        {{20, 30, 40}, {20, 30, 40}}, {{0, 360, 0}, {0, 0, 0}},   {{-30, -45, 0}, {330, 315, 0}},
    };
    for (const Case& c : cases) {
        Vec3 e = Quat::euler(c.in).eulerAngles();
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
        // Compares around the circle, so 359.9999 and 0 count as close: 539.9999 wraps to
        // 179.9999, and taking off 180 leaves -0.0001.
        auto close = [](float a, float b) { return std::fabs(wrap360(a - b + 180) - 180) < 1e-3f; };
        EXPECT_TRUE(close(e.x, c.out.x) && close(e.y, c.out.y) && close(e.z, c.out.z))
            << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Transform, WorldPoseFollowsParentAndReparentingKeepsOrNotTheWorldPose) {
    Engine engine;
    GameObject* parent = GameObject::create("parent");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setEulerAngles({0, 90, 0});
    GameObject* child = GameObject::create("child", parent);
    child->transform().setLocalPosition({0, 0, 1});
    // The parent's quarter turn sends local z to world x, so (0, 0, 1) lands at 10 + 1 = 11.
    expectNear(child->transform().position(), {11, 0, 0});
    expectNear(child->transform().forward(), {1, 0, 0});

    GameObject* other = GameObject::create("other");
    other->transform().setPosition({0, 5, 0});
    child->transform().setParent(&other->transform(), true);
    expectNear(child->transform().position(), {11, 0, 0});
    expectNear(child->transform().forward(), {1, 0, 0});

    // With false the child jumps: the turn sends its x of 11 to z -11, and the parent's origin
    // adds x 10.
    child->transform().setParent(&parent->transform(), false);
    // Local values kept: (11, -5, 0) under a parent at (10, 0, 0) turned 90 degrees right.
    expectNear(child->transform().position(), {10, -5, -11});
    // Without a parent the child becomes a root of the active scene.
    child->transform().setParent(nullptr, true);
    EXPECT_EQ(child->parentObject(), nullptr);
    EXPECT_EQ(&engine.world().activeScene(), child->scene());
}

TEST(Transform, LookAtFacesThePointWithTheUpHint) {
    Engine engine;
    GameObject* o = GameObject::create("o");
    o->transform().setPosition({1, 2, 3});
    // lookAt() takes a point, not a direction: (1, 2, 13) lies 10 ahead along z.
    o->transform().lookAt({1, 2, 13});
    expectNear(o->transform().forward(), {0, 0, 1});
    o->transform().lookAt({11, 2, 3}, Vec3::up());
    expectNear(o->transform().forward(), {1, 0, 0});
    expectNear(o->transform().up(), {0, 1, 0});
    // Looking straight up, Vec3::up() would be parallel to the view, so forward serves as the
    // hint.
    o->transform().lookAt({1, 12, 3}, Vec3::forward());
    expectNear(o->transform().forward(), {0, 1, 0});
    expectNear(o->transform().up(), {0, 0, 1});
}
