#pragma once

// A headless engine as the game runs it (physics, routines, tweens, timers), with the device
// store, headless audio, the game's component types and the trace events of the run stamped
// with the game time at which they happened; helpers that put the player's aircraft and
// enemies from the game's templates into the world.

#include "combat/CombatComponents.h"
#include "combat/FireRaycastTarget.h"
#include "combat/PlayerPlane.h"
#include "enemies/EnemyComponents.h"
#include "enemies/FlyEnemy.h"
#include "platform/app/Host.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/data/Templates.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Screen.h"
#include "platform/time/Time.h"
#include "platform/ui/UiComponents.h"
#include "tests/platform/device/TempFolder.h"
#include "tests/support/GameHarness.h"
#include "ui/GameUiComponents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace gs::test {

class EnemyTest : public ::testing::Test, protected GameHarness {
protected:
    static constexpr double kFrame = 1.0 / 60;

    static void SetUpTestSuite() {
        registerEngineComponents();
        registerUiComponents();
        registerGameUiComponents();
        registerCombatComponents();
        registerEnemyComponents();
    }

    void SetUp() override {
        startRecordingTrace();
        startGame({.seed = 7});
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
    // Frames up to and including the next one that runs a physics step.
    void untilPhysicsStep() {
        do
            engine->frame(kFrame);
        while (engine->lastPhysicsSteps() == 0);
    }
    // Frames until `done` holds or `limit` seconds have passed; whether it held.
    template <class F>
    bool runUntil(F done, double limit) {
        double end = now() + limit;
        while (!done()) {
            if (now() >= end)
                return false;
            engine->frame(kFrame);
        }
        return true;
    }

    // The player's aircraft at `position`, facing +Z and so flying toward -Z, on the layer
    // Player. A solid one, as in the level scenes, can be touched; enemies that weave close
    // by would then crash it too, so most tests leave the box out.
    PlayerPlane& makePlayer(Vec3 position = {0, 50, 0}, bool solid = false) {
        GameObject* o = world().createObject("PlayerPlane");
        o->setLayer(Layers::nameToLayer("Player"));
        o->transform().setPosition(position);
        o->addComponent<Rigidbody>()->useGravity = false;
        if (solid)
            o->addComponent<BoxCollider>()->size = {3, 1, 3};
        player = o->addComponent<PlayerPlane>();
        return *player;
    }
    void killPlayer() { player->onAttacked(player->HP * 10); }

    // A copy of an enemy template at `position` facing `forward`, handed the player as the
    // dispatcher hands it; its onStart comes with the next frame, so fields set on the
    // returned behaviour count.
    template <class T = FlyEnemy>
    T& spawnEnemy(std::string_view path, Vec3 position, Vec3 forward = {0, 0, -1}) {
        Template t = Templates::load(path);
        EXPECT_TRUE(t) << path;
        GameObject* o = world().instantiate(t, position, Quat::lookRotation(forward));
        T* enemy = o->getComponent<T>();
        EXPECT_NE(enemy, nullptr) << path;
        enemy->playerPlane = player;
        enemy->onDead.add(*o,
                          [this](FlyEnemy& e) { deadReports.push_back(e.gameObject().name()); });
        return *enemy;
    }

    // Shoots down every aim target the aircraft still counts.
    static void shootDown(FlyEnemy& enemy) {
        for (FireRaycastTarget* t : enemy.gameObject().getComponentsInChildren<FireRaycastTarget>())
            t->onAttacked(t->Hp);
    }

    PlayerPlane* player = nullptr;
    // Names of the aircraft whose onDead fired, once per report.
    std::vector<std::string> deadReports;
};

}  // namespace gs::test
