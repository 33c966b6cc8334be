/*
 * Sets up and undoes the state that the data tests share: the resources root, registered component
 * types and methods, the layer lookup and an asset loader. DataTest does this around each test,
 * before files are read, since loading looks names up in those tables. The components list their
 * members in fields(), and the names given there are the keys used in JSON.
 */
#pragma once

// Test-only components covering every kind of field, and a fixture that points the resources
// folder at tests/platform/data/fixtures/resources with those components registered.

#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneLoader.h"
#include "platform/data/Templates.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace gs::test {

enum class Mode { Idle, Chase, Flee };
// The argument only picks the overload. The array is static because the returned span points into
// it, and its numbers must match the enumerators' values.
inline std::span<const EnumName> enumNames(Mode) {
    static constexpr std::array<EnumName, 3> names{{{"Idle", 0}, {"Chase", 1}, {"Flee", 2}}};
    return names;
}

struct Stats {
    int lives = 3;
    float armor = 0.5f;
    void fields(FieldVisitor& v) {
        v.field("lives", lives);
        v.field("armor", armor);
    }
};

struct TestSprite {
    // Has to match the kind registered in SetUp.
    static constexpr std::string_view assetKind = "testsprite";
    std::string source;
};

class Shooter : public Behaviour {
    GS_COMPONENT(Shooter)
public:
    float speed = 10;
    int count = 1;
    std::string tag;
    bool armed = false;
    Vec2 aim;
    Vec3 offset;
    Color tint;
    Mode mode = Mode::Idle;
    Ref<GameObject> target;
    Ref<Shooter> peer;
    Template bullet;
    std::vector<Vec3> waypoints;
    Stats stats;
    Asset<TestSprite> sprite;
    std::vector<Ref<GameObject>> anchors;

    int fired = 0;
    int destroyedCalls = 0;

    // A member missing here can't be set from a file, where its key would fail with "no such
    // field". fired is left out, as it is a count kept while running.
    void fields(FieldVisitor& v) override {
        Behaviour::fields(v);
        v.field("speed", speed);
        v.field("count", count);
        v.field("tag", tag);
        v.field("armed", armed);
        v.field("aim", aim);
        v.field("offset", offset);
        v.field("tint", tint);
        v.field("mode", mode);
        v.field("target", target);
        v.field("peer", peer);
        v.field("bullet", bullet);
        v.field("waypoints", waypoints);
        v.field("stats", stats);
        v.field("sprite", sprite);
        v.field("anchors", anchors);
    }
    void fire() { ++fired; }
};

// Adds nothing of its own, so tests can see whether methods registered for Shooter are found on a
// derived type.
class HeavyShooter : public Shooter {
    GS_COMPONENT(HeavyShooter)
};

class Marker : public Component {
    GS_COMPONENT(Marker)
public:
    Marker() = default;
    // Copies value by hand, so a new field has to be added here too or copies will get its
    // default.
    Marker(const Marker& o) : Component(o), value(o.value) {}
    int value = 0;
    void fields(FieldVisitor& v) override { v.field("value", value); }
};

inline std::filesystem::path fixtureResources() {
    return std::filesystem::path(GS_DATA_FIXTURES) / "resources";
}

// Error lines captured, in order.
inline std::vector<std::string> errorLines(const log::Capture& capture) {
    std::vector<std::string> out;
    for (const auto& l : capture.lines())
        if (l.level == log::Level::Error)
            out.push_back(l.text);
    return out;
}

inline void writeFile(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is written before the
    // function returns.
    std::ofstream(file, std::ios::binary) << text;
}

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::setRoot(fixtureResources());
        ComponentRegistry::add<Shooter>();
        ComponentRegistry::add<HeavyShooter>();
        ComponentRegistry::add<Marker>();
        ComponentRegistry::addMethod<Shooter>("fire", &Shooter::fire);
        // -1 tells the loader that a layer name is unknown.
        SceneLoader::setLayerResolver([](std::string_view name) {
            if (name == "Default")
                return 0;
            if (name == "Player")
                return 8;
            if (name == "Enemy")
                return 9;
            return -1;
        });
        Assets::registerKind("testsprite", [](const std::string& path) -> std::shared_ptr<void> {
            auto text = Resources::readText(path, "txt");
            if (!text)
                return nullptr;
            return std::make_shared<TestSprite>(TestSprite{*text});
        });
    }
    // These settings outlive the fixture, so whatever SetUp installs is taken out again before
    // another test.
    void TearDown() override {
        Templates::clearCache();
        Assets::clearKinds();
        ComponentRegistry::clear();
        SceneLoader::setLayerResolver({});
        Resources::setRoot({});
    }
};

}  // namespace gs::test
