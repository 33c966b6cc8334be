/*
 * Checks how the stored sensitivity, inversion and vibration settings act on the aircraft in a
 * loaded level. Most tests store settings, load a scene, make one measured drag and compare the
 * resulting pitch and yaw. Another lets the autopilot fly with unusual settings and looks at where
 * the sight ends up, and the last counts vibration events after hits.
 */
#include "levels/Autopilot.h"
#include "levels/PlayerSteering.h"
#include "platform/render/Camera.h"
#include "services/PrefKeys.h"
#include "services/PrefManager.h"
#include "services/Util.h"
#include "tests/levels/LevelFixture.h"

namespace gs {
namespace {

using test::LevelTest;

class SteeringSettingsTest : public LevelTest {
protected:
    static constexpr Vec2 kCentre{400, 300};

    // A player who has put the first-time help away steers at once.
    void SetUp() override {
        LevelTest::SetUp();
        PrefManager::setHelpSeen();
    }

    // Looked up on every call, because a scene load replaces the aircraft.
    PlayerPlane& plane() { return *world().findFirst<PlayerPlane>(); }
    KeyValueStore& store() { return service<Device>().store(); }

    // One drag of `travel` pixels from the centre, then the finger lifts; the aircraft's
    // (pitch, yaw) after it.
    Vec2 dragBy(Vec2 travel) {
        // Levels the aircraft first, so the result is the turn of this drag alone. Press, drag and
        // release get a frame apiece: the press sets the point the drag is measured from, and the
        // release leaves no finger down for the next call.
        plane().transform().setLocalEulerAngles({0, 0, 0});
        Input::pushPointer({PointerEvent::Kind::Down, kCentre});
        frames(1);
        Input::pushPointer({PointerEvent::Kind::Drag, kCentre + travel});
        frames(1);
        Input::pushPointer({PointerEvent::Kind::Up, kCentre + travel});
        frames(1);
        const Vec3 a = plane().transform().localEulerAngles();
        // The angles come back signed, so a lowered pitch reads as -10 and can be compared
        // directly.
        return {Util::CheckAngle(a.x), Util::CheckAngle(a.y)};
    }
};

TEST_F(SteeringSettingsTest, TheStoredSensitivityAndInversionSteerTheAircraftWithinItsLimits) {
    struct Case {
        const char* name;
        std::optional<int> sensitivity, invert;
        Vec2 travel;  // pixels at 160 dpi
        float pitch, yaw;
    };
    // Degrees are travel / 160 * sensitivity: 80 pixels at 20 give 10, and 16 pixels at 60 give 6.
    // Vertical travel turns the pitch and horizontal travel the yaw. The last three rows ask for
    // more than the limits allow: 160 pixels at 60 would be 60 degrees but stop at 20 up or 30
    // down, and 320 would be 120 but stop at 45.
    const Case cases[] = {
        {"nothing stored: 20 degrees an inch, up lowers the pitch", {}, {}, {80, 80}, -10, 10},
        {"the default stored as such", 20, 0, {80, 80}, -10, 10},
        {"40 turns twice as far", 40, {}, {80, 80}, -20, 20},
        {"inverted: up raises the pitch, the yaw stays", {}, 1, {80, 80}, 10, 10},
        {"inverted and 40, down", 40, 1, {-80, -80}, -20, -20},
        {"a stray invert value is off", {}, 7, {0, 80}, -10, 0},
        {"above the maximum reads as 60", 1000, {}, {16, 16}, -6, 6},
        {"below the minimum reads as 5", 0, {}, {160, 160}, -5, 5},
        {"the pitch limit holds at 60 inverted", 60, 1, {0, 160}, 20, 0},
        {"and the lower one", 60, 0, {0, 160}, -30, 0},
        {"the yaw limit holds", 60, 0, {320, 0}, 0, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case stored, so an empty option really means that nothing is
        // stored.
        store().deleteKey(PrefKeys::steerSensitivity.key);
        store().deleteKey(PrefKeys::steerInvertY.key);
        // Written straight to the store and not through the setter, which would bring 1000 or 0
        // into range before the reading side is tested.
        if (c.sensitivity)
            store().setInt(PrefKeys::steerSensitivity.key, *c.sensitivity);
        if (c.invert)
            store().setInt(PrefKeys::steerInvertY.key, *c.invert);
        loadScene("GameLand");
        const Vec2 turned = dragBy(c.travel);
        EXPECT_NEAR(turned.x, c.pitch, 1e-3f);
        EXPECT_NEAR(turned.y, c.yaw, 1e-3f);
    }
}

TEST_F(SteeringSettingsTest, TheSettersKeepTheRangeAndAChangeReachesTheFlyingAircraft) {
    // The setters clamp before they store: the raw store holds 60 after 100 and 5 after -3.
    PrefManager::setSteerSensitivity(100);
    EXPECT_EQ(store().getInt(PrefKeys::steerSensitivity.key), PrefManager::steerSensitivityMax);
    PrefManager::setSteerSensitivity(-3);
    EXPECT_EQ(store().getInt(PrefKeys::steerSensitivity.key), PrefManager::steerSensitivityMin);
    PrefManager::setSteerSensitivity(20);

    loadScene("GameLand");
    EXPECT_NEAR(dragBy({80, 0}).y, 10, 1e-3f);
    PrefManager::setSteerSensitivity(30);
    PrefManager::setSteerInvertY(true);
    // Hands the new values to the aircraft already flying, with no scene load in between. The same
    // half inch that turned it 10 degrees at 20 now turns it 15 at 30, and the inversion makes the
    // pitch positive.
    PlayerSteering::applyToScene();
    const Vec2 turned = dragBy({80, 80});
    EXPECT_NEAR(turned.y, 15, 1e-3f);
    EXPECT_NEAR(turned.x, 15, 1e-3f);
    EXPECT_EQ(store().getInt(PrefKeys::steerInvertY.key), 1);
}

// Runs one high, inverted setting and one at the minimum, not inverted. An autopilot that assumed
// the default steering would turn too far or the wrong way and miss the target.
TEST_F(SteeringSettingsTest, TheAutopilotAimsThroughTheSettingsOfTheAircraft) {
    for (auto [sensitivity, invert] : {std::pair{40, true}, std::pair{5, false}}) {
        SCOPED_TRACE(sensitivity);
        PrefManager::setSteerSensitivity(sensitivity);
        PrefManager::setSteerInvertY(invert);
        loadScene("GameLand");
        // Distances are taken from the camera, and the closest target is the one the autopilot is
        // expected to pick.
        const Vec3 eye = Camera::main()->transform().position();
        FireRaycastTarget* nearest = nullptr;
        for (FireRaycastTarget* t : world().findAll<FireRaycastTarget>())
            if (!nearest || distance(eye, t->transform().position()) <
                                distance(eye, nearest->transform().position()))
                nearest = t;
        ASSERT_NE(nearest, nullptr);
        // The ground level now starts with the sight among its targets, and the autopilot's
        // guns would bring this one down before the check: it stands here for the aim alone.
        nearest->Hp = 1e9f;
        Autopilot autopilot;
        for (int i = 0; i < 60; ++i) {
            // Called before the engine's frame, so that the frame can act on the input the
            // autopilot gives.
            autopilot.beforeFrame();
            engine->frame(kFrame);
        }
        EXPECT_EQ(plane().lastTarget.get(), nearest) << "the sight ray rests on it";
        const Vec3 at = Camera::main()->worldToScreenPoint(nearest->transform().position());
        // The target has to lie within two pixels of the screen centre, where the sight is.
        EXPECT_NEAR(at.x, 400, 2);
        EXPECT_NEAR(at.y, 300, 2);
    }
}

TEST_F(SteeringSettingsTest, AHitBuzzesTheDeviceOnlyWithVibrationOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        PrefManager::setVibrateEnable(on);
        loadScene("GameLand");
        frames(1);
        // Leaves only the events of the two hits below to be counted.
        events.clear();
        plane().onAttacked(10);
        plane().onAttacked(10);
        const auto buzzes = eventsOf("vibrate");
        // Fatal on a wrong count, so the first entry is read only when it exists.
        ASSERT_EQ(buzzes.size(), on ? 2u : 0u);
        if (on) {
            EXPECT_NEAR(buzzes[0]["seconds"].get<double>(), BaseController::hitBuzzSeconds, 1e-9);
        }
    }
}

}  // namespace
}  // namespace gs
