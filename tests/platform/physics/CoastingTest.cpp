// Sensor bodies that only fly on (bullets) are carried on by the world instead of Bullet's
// integration and solver. Each case flies such a body beside a twin that spins about its line
// of flight: the spin keeps the twin simulated by Bullet as before, and changes nothing else
// about its flight or its contacts. Both must meet the same things in the same frames.

#include "PhysicsFixture.h"

#include "platform/time/Time.h"

#include <iterator>

using namespace gs;
using namespace gs::testing;

namespace {

// The names of what a body touched and the frames it heard of them.
class FrameLog : public Behaviour {
    GS_COMPONENT(FrameLog)
public:
    FrameLog() = default;
    FrameLog(const FrameLog&) = default;
    std::vector<std::pair<std::string, int64_t>> met;
    void onTriggerEnter(Collider& other) override {
        met.emplace_back(other.gameObject().name(), Time::frameCount());
    }
};

class CoastingTest : public PhysicsFixture {
protected:
    struct Flyer {
        GameObject* object = nullptr;
        Rigidbody* body = nullptr;
        std::vector<std::pair<std::string, int64_t>>* met = nullptr;
    };

    // A bullet-like body on `lane` (x), flying along +z at `speed`; the twin spins.
    Flyer fly(const std::string& name, float lane, float speed, bool twin) {
        GameObject& o = spawn(name, {lane, 0, -10}, "PlayerBullet");
        Rigidbody& r = addBody(o);
        r.angularDrag = 0;
        r.setVelocity({0, 0, speed});
        if (twin)
            r.setAngularVelocity({0, 0, 5});
        addSphere(o, 0.3f, true);
        auto* log = o.addComponent<FrameLog>();
        return {&o, &r, &log->met};
    }

    // What a bullet meets: a hit zone (a box trigger) standing alone or following a kinematic
    // body as the aircraft's do, or the solid box of a simulated body, as the player's
    // aircraft is to enemy bullets.
    enum class Target { Zone, ZoneOnBody, SolidBody };
    void zone(const std::string& name, Vec3 at, Target kind) {
        GameObject& z = spawn(name, at, "EnemyHit");
        switch (kind) {
            case Target::Zone:
                addBox(z, {1, 1, 1}, true);
                break;
            case Target::ZoneOnBody:
                addBody(z).isKinematic = true;
                addBox(spawn(name + "Box", at, "EnemyHit", &z), {1, 1, 1}, true);
                break;
            case Target::SolidBody:
                addBody(z);
                addBox(z, {1, 1, 1}, false);
                break;
        }
    }
};

TEST_F(CoastingTest, ABulletMeetsHitZonesInTheFramesASimulatedBodyDoes) {
    struct Case {
        const char* name;
        float offset;  // of the zone's centre from the line of flight
        Target target;
        size_t contacts;
    };
    // Sphere 0.3 and box half 0.5: they touch up to 0.8 apart.
    const Case cases[] = {
        {"through a zone", 0, Target::Zone, 1},
        {"through a zone that follows a body", 0, Target::ZoneOnBody, 1},
        {"into a simulated body", 0, Target::SolidBody, 1},
        {"grazing a zone", 0.75f, Target::Zone, 1},
        {"just beside a zone", 0.85f, Target::Zone, 0},
        {"just beside a zone that follows a body", 0.85f, Target::ZoneOnBody, 0},
        {"just beside a simulated body", 0.85f, Target::SolidBody, 0},
    };
    float lane = 0;
    struct Run {
        const Case* c;
        Flyer coasting, twin;
    };
    std::vector<Run> runs;
    for (const Case& c : cases) {
        // Lanes far enough apart that nothing meets another lane's zones. At 2 m a step the
        // bullets stand at z = 6 for one step, 0.2 from the zones' middle.
        Run run{&c, fly("coasting", lane, 100, false), fly("twin", lane + 20, 100, true)};
        zone(std::string(c.name) + " A", {lane + c.offset, 0, 6.2f}, c.target);
        zone(std::string(c.name) + " B", {lane + 20 + c.offset, 0, 6.2f}, c.target);
        runs.push_back(run);
        lane += 40;
    }
    frames(30);
    for (const Run& run : runs) {
        SCOPED_TRACE(run.c->name);
        ASSERT_EQ(run.coasting.met->size(), run.c->contacts);
        ASSERT_EQ(run.twin.met->size(), run.c->contacts);
        for (size_t i = 0; i < run.c->contacts; ++i)
            EXPECT_EQ((*run.coasting.met)[i].second, (*run.twin.met)[i].second);
        EXPECT_EQ(run.coasting.object->transform().position().z,
                  run.twin.object->transform().position().z)
            << "both flew the same way";
    }
}

TEST_F(CoastingTest, TwoZonesInLineAreMetNearerFirstInTheSameFramesAsBefore) {
    Flyer coasting = fly("coasting", 0, 100, false);
    Flyer twin = fly("twin", 20, 100, true);
    for (float lane : {0.0f, 20.0f}) {
        zone(lane == 0 ? "near" : "near twin", {lane, 0, 2}, Target::ZoneOnBody);
        zone(lane == 0 ? "far" : "far twin", {lane, 0, 14}, Target::Zone);
    }
    frames(30);
    ASSERT_EQ(coasting.met->size(), 2u);
    ASSERT_EQ(twin.met->size(), 2u);
    EXPECT_EQ((*coasting.met)[0].first, "nearBox");
    EXPECT_EQ((*coasting.met)[1].first, "far");
    EXPECT_LT((*coasting.met)[0].second, (*coasting.met)[1].second);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ((*coasting.met)[i].second, (*twin.met)[i].second) << i;
}

TEST_F(CoastingTest, ABulletGivenGravityAPushOrANewVelocityGoesOnAsASimulatedBodyWould) {
    // Whatever ends the coasting, the body takes it up from where it coasted to.
    struct Case {
        const char* name;
        void (*change)(Rigidbody&);
    };
    const Case cases[] = {
        {"gravity", [](Rigidbody& r) { r.useGravity = true; }},
        {"a push",
         [](Rigidbody& r) {
             r.addForce({0, 50, 0});
         }},
        {"drag", [](Rigidbody& r) { r.drag = 2; }},
        {"a new velocity",
         [](Rigidbody& r) {
             r.setVelocity({10, 0, 40});
         }},
    };
    std::vector<std::pair<Flyer, Flyer>> pairs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float lane = 40.0f * static_cast<float>(i);
        pairs.emplace_back(fly("coasting", lane, 50, false), fly("twin", lane + 20, 50, true));
    }
    frames(5);
    for (size_t i = 0; i < pairs.size(); ++i) {
        cases[i].change(*pairs[i].first.body);
        cases[i].change(*pairs[i].second.body);
    }
    frames(10);
    for (size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Vec3 a = pairs[i].first.object->transform().position();
        const Vec3 b = pairs[i].second.object->transform().position();
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.z, b.z);
        EXPECT_EQ(pairs[i].first.body->velocity(), pairs[i].second.body->velocity());
    }
}

TEST_F(CoastingTest, QueriesFindACoastingBodyWhereItIs) {
    Flyer coasting = fly("coasting", 0, 100, false);
    frames(7);
    const Vec3 at = coasting.object->transform().position();
    ASSERT_GT(at.z, -10 + 10) << "it flew";
    const LayerMask bullets = Layers::mask({"PlayerBullet"});
    auto hit = physics.raycast({0, 5, at.z}, {0, -1, 0}, 10, bullets);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject.get(), coasting.object);
    EXPECT_NEAR(hit->point.y, 0.3f, 1e-3f);
    auto found = physics.overlapSphere(at + Vec3{0, 0, 0.5f}, 0.5f, bullets);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(&found[0]->gameObject(), coasting.object);
    EXPECT_TRUE(physics.overlapSphere(at + Vec3{0, 0, 2}, 0.5f, bullets).empty())
        << "nothing where it is not, however far ahead its bounds reach";
}

}  // namespace
