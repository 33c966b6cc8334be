#include "PhysicsFixture.h"

#include <cmath>

using namespace gs;
using namespace gs::testing;

namespace {

class MotionTest : public PhysicsFixture {};

float angleBetween(Vec3 a, Vec3 b) {
    return std::acos(std::clamp(dot(a.normalized(), b.normalized()), -1.0f, 1.0f));
}

// A long, flat box spun about an axis between its principal axes wobbles: its spin about the
// world axes keeps changing while its angular momentum stays put. Without the gyroscopic term
// the spin would stay exactly as it was. The step leaves that term out for bodies that neither
// spin nor are twisted, so both ways into a spin are covered: from the start and from a torque
// on a body at rest.
TEST_F(MotionTest, ASpinningBodyWobblesHoweverItWasSetSpinning) {
    struct Case {
        const char* name;
        bool spunAtStart;
    };
    for (Case c : {Case{"spun at start", true}, Case{"twisted from rest", false}}) {
        SCOPED_TRACE(c.name);
        GameObject& o = spawn(c.name, {0, 0, 0});
        Rigidbody& r = addBody(o);
        r.angularDrag = 0;
        addBox(o, {1, 2, 4});
        frames(1);
        ASSERT_EQ(r.angularVelocity(), Vec3{});
        if (c.spunAtStart)
            r.setAngularVelocity({3, 3, 0});
        else
            r.addTorque({100, 100, 0});
        frames(1);
        const Vec3 first = r.angularVelocity();
        ASSERT_GT(first.length(), 0.5f);

        frames(50);
        EXPECT_GT(angleBetween(r.angularVelocity(), first), 0.05f)
            << "the spin turns about the world axes";
        engine.world().destroy(o);
        frames(1);
    }
}

}  // namespace
