#pragma once

// A headless engine, whose physics world steps in the engine's physics phase, and helpers to
// put bodies and colliders into it.

#include "platform/core/Context.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gs::testing {

// What one object's behaviours were told about contacts.
class ContactLog : public Behaviour {
    GS_COMPONENT(ContactLog)
public:
    ContactLog() = default;
    ContactLog(const ContactLog&) = default;

    std::vector<std::string> triggers;  // names of the other colliders' objects
    std::vector<Collision> collisions;

    void onTriggerEnter(Collider& other) override { triggers.push_back(other.gameObject().name()); }
    void onCollisionEnter(Collision& c) override { collisions.push_back(c); }
};

class PhysicsFixture : public ::testing::Test {
protected:
    // Frames of exactly one physics step each.
    static constexpr double kStep = 0.02;

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kStep);
    }

    GameObject& spawn(std::string name, Vec3 position, std::string_view layer = "Default",
                      GameObject* parent = nullptr) {
        GameObject* o = engine.world().createObject(std::move(name), parent);
        o->setLayer(Layers::nameToLayer(layer));
        o->transform().setPosition(position);
        return *o;
    }

    static Rigidbody& addBody(GameObject& o, bool gravity = false) {
        auto* r = o.addComponent<Rigidbody>();
        r->useGravity = gravity;
        return *r;
    }
    static BoxCollider& addBox(GameObject& o, Vec3 size = {1, 1, 1}, bool trigger = false) {
        auto* b = o.addComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return *b;
    }
    static SphereCollider& addSphere(GameObject& o, float radius = 0.5f, bool trigger = false) {
        auto* s = o.addComponent<SphereCollider>();
        s->radius = radius;
        s->isTrigger = trigger;
        return *s;
    }

    Engine engine;
    PhysicsWorld& physics = service<PhysicsWorld>();
};

}  // namespace gs::testing
