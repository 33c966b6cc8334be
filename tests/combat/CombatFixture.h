#pragma once

// A headless engine as the game runs it (physics, UI event system, routines, tweens, timers),
// on an 800x600 screen of 160 dpi, with the device store, headless audio and the trace events
// of the run, stamped with the game time at which they happened.

#include "combat/CombatComponents.h"
#include "combat/FireRaycastTarget.h"
#include "combat/PlayerPlane.h"
#include "levels/LevelComponents.h"
#include "monetization/ads/AdsComponents.h"
#include "platform/app/Host.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Input.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneLoader.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/time/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiComponents.h"
#include "services/ServicesComponents.h"
#include "tests/platform/device/TempFolder.h"
#include "tests/support/GameHarness.h"
#include "ui/GameUiComponents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace gs::test {

class CombatTest : public ::testing::Test, protected GameHarness {
protected:
    static constexpr double kFrame = 1.0 / 60;
    static constexpr Vec2 kCentre{400, 300};

    static void SetUpTestSuite() {
        registerEngineComponents();
        registerUiComponents();
        registerGameUiComponents();
        registerCombatComponents();
        // The game's dialog templates hold localised texts, buttons, the level end dialogs and
        // the rewarded-video button.
        registerServicesComponents();
        registerLevelComponents();
        registerAdsComponents();
    }

    void SetUp() override {
        startRecordingTrace();
        startGame();
    }

    void TearDown() override {
        stopGame();
        stopRecordingTrace();
    }

    World& world() { return engine->world(); }

    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i)
            engine->frame(dt);
    }
    void runFor(double seconds, double dt = kFrame) { engine->runFor(seconds, dt); }

    void pointer(PointerEvent::Kind kind, Vec2 at, double dt = kFrame) {
        Input::pushPointer({kind, at});
        engine->frame(dt);
    }
    void down(Vec2 at = kCentre, double dt = kFrame) { pointer(PointerEvent::Kind::Down, at, dt); }
    void drag(Vec2 at, double dt = kFrame) { pointer(PointerEvent::Kind::Drag, at, dt); }
    void up(Vec2 at = kCentre, double dt = kFrame) { pointer(PointerEvent::Kind::Up, at, dt); }

    // The combat test scene: the player's rig flying toward one aim target of 100 hit points.
    void loadCombatScene() {
        ASSERT_TRUE(SceneLoader::loadInto(world(), "scenes/CombatTest"));
        plane = world().findByPath("PlayerPlane")->getComponent<PlayerPlane>();
        zone = world().findByPath("Target/Zone")->getComponent<FireRaycastTarget>();
        ASSERT_TRUE(plane);
        ASSERT_TRUE(zone);
    }

    GameObject& spawn(std::string name, Vec3 position, std::string_view layer = "Default",
                      GameObject* parent = nullptr) {
        GameObject* o = world().createObject(std::move(name), parent);
        o->setLayer(Layers::nameToLayer(layer));
        o->transform().setPosition(position);
        return *o;
    }
    static BoxCollider& addBox(GameObject& o, Vec3 size, bool trigger) {
        auto* b = o.addComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return *b;
    }
    // A main camera at `position` looking along `forward`.
    Camera& makeCamera(Vec3 position, Vec3 forward = Vec3::forward()) {
        GameObject& o = spawn("Main Camera", position);
        o.transform().setRotation(Quat::lookRotation(forward));
        auto* c = o.addComponent<Camera>();
        c->isMain = true;
        return *c;
    }

    PlayerPlane* plane = nullptr;
    FireRaycastTarget* zone = nullptr;
};

}  // namespace gs::test
