/*
 * Checks two components that spin an object at a constant rate, one about its own z axis and one
 * about axes given as data. Each case resets the object to a known tilt, adds the component, runs
 * frames of real time under a chosen time scale and compares the resulting rotation with the start
 * turned by the expected angles. The time scale slows or stops a spin in game time and has no
 * effect on one in unscaled time.
 */
#include "platform/engine/Engine.h"
#include "ui/CRotate.h"
#include "ui/CRotate1.h"

#include <gtest/gtest.h>

using namespace gs;

namespace {

constexpr double kFrame = 1.0 / 60;

// A spinner on a tilted object under a turned parent, so "its own axes" differ from the
// parent's and the world's.
class SpinnerTest : public testing::Test {
protected:
    void SetUp() override {
        GameObject* parent = engine.world().createObject("Panel");
        parent->transform().setLocalEulerAngles({0, 90, 0});
        spinner = engine.world().createObject("Spinner", parent);
        spinner->transform().setLocalEulerAngles(start);
    }
    // Real seconds of frames; the time scale decides how much game time they carry.
    void run(double seconds, float timeScale) {
        Time::setTimeScale(timeScale);
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i)
            engine.frame(kFrame);
    }
    // The object turned by `degrees` about its own axes from where it started.
    void expectTurnedBy(Vec3 degrees) {
        // Multiplying on the right applies the turn in the object's own axes; the other order
        // would turn it about the parent's. Rotations are compared rather than Euler angles, since
        // different angles can describe the same rotation.
        const Quat expected = Quat::euler(start) * Quat::euler(degrees);
        EXPECT_LT(angleBetween(spinner->transform().localRotation(), expected), 0.05f)
            << "local euler " << spinner->transform().localEulerAngles().x << ", "
            << spinner->transform().localEulerAngles().y << ", "
            << spinner->transform().localEulerAngles().z;
    }

    Engine engine;
    GameObject* spinner = nullptr;
    const Vec3 start{30, 45, 0};
};

TEST_F(SpinnerTest, CRotateTurnsAboutItsOwnZByItsSpeedInTheChosenTime) {
    struct Case {
        bool useUnscaledTime;
        float timeScale;
        float degrees;  // after half a second of real time at the default speed
    };
    // The default speed works out at -240 degrees a second. Half a second gives -120, and a scale
    // of 0.5 leaves a quarter of a second of game time, so -60.
    for (Case c : {Case{false, 1, -120},
                   {true, 1, -120},
                   {false, 0.5f, -60},
                   {true, 0.5f, -120},
                   {false, 0, 0},
                   {true, 0, -120}}) {
        SCOPED_TRACE(testing::Message()
                     << "unscaled " << c.useUnscaledTime << " scale " << c.timeScale);
        spinner->transform().setLocalEulerAngles(start);
        auto* rotate = spinner->addComponent<CRotate>();
        rotate->useUnscaledTime = c.useUnscaledTime;
        // Taken after the reset and before the frames, as the direction the spin must preserve.
        const Vec3 facing = spinner->transform().forward();
        run(0.5, c.timeScale);
        expectTurnedBy({0, 0, c.degrees});
        EXPECT_LT(distance(spinner->transform().forward(), facing), 1e-4f)
            << "a turn about its own z keeps its facing axis";
        // Otherwise this spinner would go on turning the object in the next case as well.
        spinner->removeComponent(*rotate);
    }
}

TEST_F(SpinnerTest, CRotateTakesItsSpeedFromData) {
    spinner->addComponent<CRotate>()->speed = 90;
    run(1, 1);
    expectTurnedBy({0, 0, 90});
}

TEST_F(SpinnerTest, CRotate1TurnsAboutTheGivenOwnAxesScaledBySpeed) {
    struct Case {
        Vec3 axes;
        Vec3 degrees;  // after half a second at speed 60
    };
    // The angle is axis * speed * time, and the axes are not normalised: a z of 2 gives 2 * 60 *
    // 0.5 = 60 degrees, and a y of -0.5 gives -15.
    for (Case c : {Case{{1, 0, 0}, {30, 0, 0}},
                   {{0, 1, 0}, {0, 30, 0}},
                   {{0, 0, 2}, {0, 0, 60}},
                   {{0, -0.5f, 0}, {0, -15, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.axes.x << " " << c.axes.y << " " << c.axes.z);
        spinner->transform().setLocalEulerAngles(start);
        auto* rotate = spinner->addComponent<CRotate1>();
        rotate->localRotateAxes = c.axes;
        rotate->speed = 60;
        run(0.5, 1);
        expectTurnedBy(c.degrees);
        spinner->removeComponent(*rotate);
    }
}

TEST_F(SpinnerTest, CRotate1KeepsTurningWhilePausedOnlyInUnscaledTime) {
    auto* rotate = spinner->addComponent<CRotate1>();
    rotate->localRotateAxes = {0, 0, 1};
    // No game time passes at scale 0, so the default setting leaves the object at its start.
    run(0.5, 0);
    expectTurnedBy({0, 0, 0});
    rotate->useUnscaledTime = true;
    run(0.5, 0);
    // Measured from the original start, so -120 also shows that the paused half second before
    // added nothing.
    expectTurnedBy({0, 0, -120});
}

}  // namespace
