#pragma once

// A headless engine as the game runs it (physics, UI event system, routines, tweens, timers),
// on an 800x600 screen of 160 dpi, with every component type the level scenes name, the
// device store, headless audio and the trace events of the run stamped with their game time.
// Helpers load the real level scenes or small scenes built in code, and build ground targets
// with hit zones as the level scenes do.

#include "combat/CombatComponents.h"
#include "combat/FireRaycastTarget.h"
#include "combat/PlayerPlane.h"
#include "combat/TagLayers.h"
#include "enemies/EnemyComponents.h"
#include "levels/BaseController.h"
#include "levels/LandController.h"
#include "levels/LandTarget.h"
#include "levels/LevelComponents.h"
#include "levels/Soldier.h"
#include "levels/TapToStart.h"
#include "monetization/MonetizationComponents.h"
#include "monetization/ads/AdsComponents.h"
#include "platform/app/Host.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Context.h"
#include "platform/core/Input.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/data/SceneManager.h"
#include "platform/data/Templates.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/render/Screen.h"
#include "platform/time/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiComponents.h"
#include "services/PrefManager.h"
#include "services/ServicesComponents.h"
#include "tests/platform/device/TempFolder.h"
#include "tests/support/GameHarness.h"
#include "ui/DialogController.h"
#include "ui/GameUiComponents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gs::test {

class LevelTest : public ::testing::Test, protected GameHarness {
protected:
    static constexpr double kFrame = 1.0 / 60;

    static void SetUpTestSuite() {
        registerEngineComponents();
        registerUiComponents();
        registerGameUiComponents();
        registerServicesComponents();
        registerCombatComponents();
        registerEnemyComponents();
        registerLevelComponents();
        registerMonetizationComponents();
        registerAdsComponents();
    }

    void SetUp() override {
        BaseController::dontDestroyInstance = nullptr;
        TapToStart::start = false;
        startRecordingTrace();
        startGame({.seed = 3});
    }

    void TearDown() override {
        stopGame();
        stopRecordingTrace();
    }

    World& world() { return engine->world(); }
    double now() const { return Time::time(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->frame(kFrame);
    }
    void runFor(double seconds) { engine->runFor(seconds, kFrame); }
    // Frames until game time reaches `t`.
    void runUntil(double t) {
        while (now() < t - 1e-9)
            engine->frame(kFrame);
    }

    // A scene of the build, loaded at the end of the next frame.
    void loadScene(std::string_view name) {
        ASSERT_TRUE(SceneManager::loadScene(name));
        frames(1);
    }
    // A scene built by code, loaded as the engine loads scenes: everything not kept goes, the
    // objects are built, then created.
    void loadBuilt(std::string name, std::function<void(World&)> build) {
        world().requestSceneLoad(std::move(name), std::move(build));
        frames(1);
    }

    static Template rootTemplate() { return Templates::load("Levels/DontDestroy"); }

    // A controller object of type C with the persistent root's template.
    template <class C>
    static C& addController(World& w, bool music = true) {
        GameObject* o = w.createObject(std::string(C::staticTypeName));
        auto* c = o->addComponent<C>();
        c->DontDestroy = rootTemplate();
        c->enableMusic = music;
        return *c;
    }

    // One hit zone as the level scenes build it: a trigger on RaycastEnemy for the sight with
    // an aim target, and a trigger on EnemyHit below it for the bullets and blasts.
    static FireRaycastTarget& addZone(GameObject& parent, Vec3 localPosition, float hp = 100,
                                      Vec3 size = {4, 4, 4}) {
        World& w = service<World>();
        GameObject* zone = w.createObject("Zone", &parent);
        zone->setLayer(Layers::nameToLayer(TagLayers::layerRaycastEnemy));
        zone->transform().setLocalPosition(localPosition);
        auto* box = zone->addComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        auto* aim = zone->addComponent<FireRaycastTarget>();
        aim->Hp = hp;
        aim->explodeEffectTemplate = Templates::load("Combat/Effects/Explosion");
        GameObject* hit = w.createObject("HitBox", zone);
        hit->setLayer(Layers::nameToLayer(TagLayers::layerEnemyHit));
        auto* hitBox = hit->addComponent<BoxCollider>();
        hitBox->size = size;
        hitBox->isTrigger = true;
        return *aim;
    }

    // A ground target at `position` with `zones` hit zones of 100 hit points.
    static LandTarget& addTarget(World& w, std::string name, Vec3 position, int zones = 1,
                                 bool explosive = false, float radius = 20) {
        GameObject* o = w.createObject(std::move(name));
        o->transform().setPosition(position);
        auto* t = o->addComponent<LandTarget>();
        t->canBoom = explosive;
        t->boomRadius = radius;
        t->boomEffectTemplate = Templates::load("EnemyPlane/Effects/Boom");
        for (int i = 0; i < zones; ++i)
            addZone(*o, {0, 2.0f + 5.0f * static_cast<float>(i), 0});
        return *t;
    }

    static void destroyZones(LandTarget& t) {
        for (FireRaycastTarget* z : t.gameObject().getComponentsInChildren<FireRaycastTarget>())
            z->onAttacked(z->Hp);
    }

    std::vector<std::string> startNames() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOf("analytics"))
            if (e["kind"] == "progression" && e["status"] == "Start")
                out.push_back(e["name"]);
        return out;
    }
    // Music operations in order: "play", "stop", ...
    std::vector<std::string> musicOps() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOf("music"))
            out.push_back(e["op"]);
        return out;
    }
};

}  // namespace gs::test
