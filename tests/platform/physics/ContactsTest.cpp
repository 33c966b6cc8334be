/*
 * Checks which overlapping colliders are reported to behaviours, how often and with what details,
 * and how bodies answer forces, moves by code and removal. A test usually spawns objects with
 * colliders, bodies and a log, runs frames so the physics steps and delivers its callbacks, then
 * compares the log or the motion with numbers worked out from a 0.02 s step. SelfRemover changes
 * the scene from inside a callback, and Witness writes to a list owned by the test, since a log on
 * a destroyed object could not be read afterwards. The last but one test builds its own engine
 * instead of using the fixture.
 */
#include "PhysicsFixture.h"

#include "platform/core/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConstantForce.h"
#include "platform/physics/MeshCollider.h"

using namespace gs;
using namespace gs::testing;

namespace {

class ContactsTest : public PhysicsFixture {};

// The sphere reaches from -0.5 to 0.5 and the box from -0.2 to 0.8, so they overlap from the
// start. Ten frames must still give one entry on each side.
TEST_F(ContactsTest, TriggerContactIsReportedOnceWhileTheBodiesStayOverlapped) {
    GameObject& bullet = spawn("bullet", {0, 0, 0});
    addBody(bullet);
    addSphere(bullet, 0.5f, true);
    auto* bulletLog = bullet.addComponent<ContactLog>();
    GameObject& zone = spawn("zone", {0.3f, 0, 0});
    addBody(zone);
    addBox(zone, {1, 1, 1}, true);
    auto* zoneLog = zone.addComponent<ContactLog>();

    frames(10);
    EXPECT_EQ(bulletLog->triggers, std::vector<std::string>{"zone"});
    EXPECT_EQ(zoneLog->triggers, std::vector<std::string>{"bullet"});
    EXPECT_TRUE(bulletLog->collisions.empty()) << "a trigger contact is no collision";

    // Apart for a step, then back: a new contact begins.
    bullet.transform().setPosition({5, 0, 0});
    // The contact ends only if a step sees the two apart; without this frame the two moves would
    // cancel out and no second entry would come.
    frames(1);
    bullet.transform().setPosition({0, 0, 0});
    frames(3);
    EXPECT_EQ(bulletLog->triggers, (std::vector<std::string>{"zone", "zone"}));
}

// At 20 units/s the bullet moves 0.4 a step, so 20 frames carry it from z = -3 to 5, right
// through. The boxes leave a gap from x = -0.1 to 0.1, and the sphere of radius 0.25 reaches into
// both.
TEST_F(ContactsTest, MovingTriggerMeetsStaticTriggerAndEachCollidersPairCounts) {
    // A bullet flying through a hit zone made of two boxes touches each box once.
    GameObject& bullet = spawn("bullet", {0, 0, -3});
    addBody(bullet).setVelocity({0, 0, 20});
    addSphere(bullet, 0.25f, true);
    auto* log = bullet.addComponent<ContactLog>();
    GameObject& target = spawn("target", {0, 0, 0});
    addBox(spawn("left", {-0.4f, 0, 0}, "Default", &target), {0.6f, 1, 1}, true);
    addBox(spawn("right", {0.4f, 0, 0}, "Default", &target), {0.6f, 1, 1}, true);

    frames(20);
    ASSERT_EQ(log->triggers.size(), 2u);
    // Both boxes are met at the same depth, so the order of the two reports is left open.
    std::sort(log->triggers.begin(), log->triggers.end());
    EXPECT_EQ(log->triggers, (std::vector<std::string>{"left", "right"}));
}

// Pairs stand 3 apart and each spans about 1.3 in x, so a bullet can touch only its own zone. The
// number in the zone's name shows a report that is lost, doubled or given to the wrong bullet.
TEST_F(ContactsTest, MoreContactsAtOnceThanBulletsPoolsHoldAreAllReported) {
    // A crowd far beyond what a fight brings, touching all at once: past the pools the
    // contacts come from the heap and none goes missing.
    constexpr int kPairs = 600;
    std::vector<ContactLog*> logs;
    for (int i = 0; i < kPairs; ++i) {
        const float x = 3.0f * static_cast<float>(i);
        GameObject& bullet = spawn("bullet", {x, 0, 0});
        addBody(bullet);
        addSphere(bullet, 0.5f, true);
        logs.push_back(bullet.addComponent<ContactLog>());
        addBox(spawn("zone" + std::to_string(i), {x + 0.3f, 0, 0}), {1, 1, 1}, true);
    }
    frames(2);
    for (int i = 0; i < kPairs; ++i)
        EXPECT_EQ(logs[i]->triggers, std::vector<std::string>{"zone" + std::to_string(i)}) << i;
}

// The hull's underside starts at 1.75 and the ground's top is at 0, so it lands at about sqrt(2 *
// 9.81 * 1.75) = 5.9 units/s after some 30 steps. The rest of the 100 frames lets it settle at
// half its height, 0.25, without a second enter being reported.
TEST_F(ContactsTest, CollisionEnterBetweenFallingBodyAndStaticGround) {
    GameObject& ground = spawn("ground", {0, -0.5f, 0}, "Ground");
    addBox(ground, {20, 1, 20});
    auto* groundLog = ground.addComponent<ContactLog>();
    // The body's collider sits on a child: both the child's and the body's behaviours hear.
    GameObject& plane = spawn("plane", {0, 2, 0}, "Player");
    Rigidbody& rb = addBody(plane, true);
    auto* planeLog = plane.addComponent<ContactLog>();
    GameObject& hull = spawn("hull", {0, 2, 0}, "Player", &plane);
    addBox(hull, {1, 0.5f, 1});
    auto* hullLog = hull.addComponent<ContactLog>();

    frames(100);
    ASSERT_EQ(planeLog->collisions.size(), 1u);
    ASSERT_EQ(hullLog->collisions.size(), 1u);
    const Collision& c = planeLog->collisions[0];
    EXPECT_EQ(c.gameObject.get(), &ground);
    EXPECT_EQ(c.collider->gameObject().name(), "ground");
    EXPECT_FALSE(c.rigidbody);
    EXPECT_TRUE(nearlyEqual(c.normal, Vec3::up(), 1e-3f)) << "the normal points at the receiver";
    EXPECT_LT(c.relativeVelocity.y, -5) << "it hit moving down at about 6 units/s";
    EXPECT_NEAR(c.point.y, 0, 0.1f);

    ASSERT_EQ(groundLog->collisions.size(), 1u);
    EXPECT_EQ(groundLog->collisions[0].gameObject.get(), &plane)
        << "the body's object, not the hull";
    EXPECT_EQ(groundLog->collisions[0].rigidbody.get(), &rb);
    // Relative velocity is seen from the receiver: the plane gets its own downward speed, the
    // ground gets the same motion with the sign turned.
    EXPECT_GT(groundLog->collisions[0].relativeVelocity.y, 5);

    EXPECT_NEAR(plane.transform().position().y, 0.25f, 0.05f) << "it rests on the ground";
    EXPECT_NEAR(rb.velocity().length(), 0, 0.05f);
}

// All three boxes overlap the bullet, and its trigger would report a solid box as well, so only
// the layers can keep "sight" and "friend" out of the log.
TEST_F(ContactsTest, LayersThatDoNotCollideNeverMeet) {
    // The player's bullets pass the sight colliders of an enemy and hit its hit zones.
    GameObject& bullet = spawn("bullet", {0, 0, 0}, "PlayerBullet");
    addBody(bullet);
    addSphere(bullet, 0.5f, true);
    auto* log = bullet.addComponent<ContactLog>();
    addBox(spawn("sight", {0, 0, 0}, "RaycastEnemy"));
    addBox(spawn("zone", {0.2f, 0, 0}, "EnemyHit"), {1, 1, 1}, true);
    addBox(spawn("friend", {0, 0.2f, 0}, "Player"), {1, 1, 1}, true);

    frames(3);
    EXPECT_EQ(log->triggers, std::vector<std::string>{"zone"});
}

TEST_F(ContactsTest, EachLayerOfACompoundBodyKeepsItsOwnCollisionRow) {
    // An enemy body holds its hull ("Enemy") and a sight box ("RaycastEnemy") in one compound;
    // the ground meets the hull only, and the body is not held up by its sight box.
    GameObject& ground = spawn("ground", {0, -0.5f, 0}, "Ground");
    addBox(ground, {20, 1, 20});
    GameObject& enemy = spawn("enemy", {0, 3, 0}, "Enemy");
    addBody(enemy, true);
    auto* log = enemy.addComponent<ContactLog>();
    addSphere(enemy, 0.5f);
    // A sight box hanging well below the hull.
    addBox(spawn("sight", {0, 1, 0}, "RaycastEnemy", &enemy), {1, 1, 1});

    frames(100);
    EXPECT_NEAR(enemy.transform().position().y, 0.5f, 0.05f) << "the hull rests on the ground";
    ASSERT_EQ(log->collisions.size(), 1u);
    EXPECT_EQ(log->collisions[0].gameObject.get(), &ground);
}

// The door overlaps the wall by 0.4 and the sensor overlaps it by 0.1, so silence here comes from
// the kinds of body and not from a gap. At first the door starts at x = 0.1, clear of the sensor,
// which ends at -0.4.
TEST_F(ContactsTest, StaticAndKinematicContactsNeedASimulatedBody) {
    // Solid contacts count only with a simulated body; kinematic against static is silent,
    // while a trigger reports with any body.
    GameObject& wall = spawn("wall", {0, 0, 0});
    addBox(wall);
    auto* wallLog = wall.addComponent<ContactLog>();
    GameObject& door = spawn("door", {0.6f, 0, 0});
    addBody(door).isKinematic = true;
    addBox(door);
    GameObject& sensor = spawn("sensor", {-0.9f, 0, 0});
    addBox(sensor, {1, 1, 1}, true);
    auto* sensorLog = sensor.addComponent<ContactLog>();

    frames(5);
    EXPECT_TRUE(wallLog->collisions.empty()) << "the kinematic door rests in the wall unheard";
    EXPECT_TRUE(sensorLog->triggers.empty()) << "static meets static never";

    // The kinematic door slides into the sensor by code.
    door.transform().setPosition({-0.6f, 0, 0});
    frames(2);
    EXPECT_EQ(sensorLog->triggers, std::vector<std::string>{"door"});
}

TEST_F(ContactsTest, TransformsWrittenByCodeArePushedBeforeTheStep) {
    GameObject& zone = spawn("zone", {10, 0, 0});
    addBox(zone, {1, 1, 1}, true);
    GameObject& body = spawn("body", {0, 0, 0});
    addBody(body);
    addSphere(body);
    auto* log = body.addComponent<ContactLog>();
    frames(2);
    ASSERT_TRUE(log->triggers.empty());

    // A static collider moved by code (a tween, say) reaches the body.
    zone.transform().setPosition({0.5f, 0, 0});
    frames(1);
    EXPECT_EQ(log->triggers, std::vector<std::string>{"zone"});

    // A dynamic body written by code is teleported and keeps its velocity.
    Rigidbody& rb = *body.getComponent<Rigidbody>();
    rb.setVelocity({0, 0, 1});
    body.transform().setPosition({0, 5, 0});
    frames(1);
    // The 0.02 in z is one step at 1 unit/s from the new place: the write went in before the step,
    // and the step then moved the body on.
    EXPECT_TRUE(nearlyEqual(body.transform().position(), {0, 5, 0.02f}, 1e-4f));
    EXPECT_TRUE(nearlyEqual(rb.velocity(), {0, 0, 1}, 1e-4f));
}

TEST_F(ContactsTest, RigidbodyAddedAtRunTimeTakesOverTheObjectsColliders) {
    // A wing breaks off: it gets a body of its own and falls with the colliders it had.
    GameObject& wing = spawn("wing", {0, 5, 0});
    addBox(spawn("panel", {1, 5, 0}, "Default", &wing), {1, 0.4f, 1});
    frames(5);
    EXPECT_EQ(wing.transform().position().y, 5) << "colliders alone are static";

    Rigidbody& rb = addBody(wing, true);
    frames(25);
    float fallen = 5 - wing.transform().position().y;
    // 25 steps are half a second, which gives 1.23 by the formula. Adding the speed up step by
    // step comes to about 1.28, so the tolerance has to leave room for that.
    EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.5f * 0.5f, 0.15f);
    EXPECT_LT(rb.velocity().y, -4.5f);

    GameObject& ground = spawn("ground", {0, 0, 0});
    addBox(ground, {10, 1, 10});
    auto* log = ground.addComponent<ContactLog>();
    frames(60);
    ASSERT_EQ(log->collisions.size(), 1u) << "the panel now belongs to the body";
    EXPECT_EQ(log->collisions[0].gameObject.get(), &wing);
    // The ground's top is at 0.5 and the panel is 0.4 high, so the wing comes to rest at 0.5 +
    // 0.2.
    EXPECT_NEAR(wing.transform().position().y, 0.7f, 0.05f);
}

TEST_F(ContactsTest, RemovingTheBodyLeavesItsCollidersStatic) {
    GameObject& crate = spawn("crate", {0, 5, 0});
    Rigidbody& rb = addBody(crate, true);
    addBox(crate);
    frames(10);
    float y = crate.transform().position().y;
    crate.removeComponent(rb);
    frames(10);
    // Compared exactly with the height read before the removal, so not even one more step of
    // falling passes.
    EXPECT_EQ(crate.transform().position().y, y);

    GameObject& probe = spawn("probe", {0, y, 0});
    addBody(probe);
    addSphere(probe, 0.2f, true);
    auto* log = probe.addComponent<ContactLog>();
    frames(1);
    EXPECT_EQ(log->triggers, std::vector<std::string>{"crate"}) << "the box stayed in the world";
}

// Bodies here weigh 1 kg, so a force adds force * 0.02 to the speed in each step. The constant
// force acts on "b" alone, which leaves "a" to show gravity being off and then switched on.
TEST_F(ContactsTest, GravitySwitchAndConstantForce) {
    GameObject& a = spawn("a", {0, 0, 0});
    Rigidbody& ra = addBody(a, false);
    GameObject& b = spawn("b", {5, 0, 0});
    Rigidbody& rb = addBody(b, false);
    auto* push = b.addComponent<ConstantForce>();
    push->force = {0, 5, 0};
    push->torque = {0, 0, 0};
    addBox(b);

    frames(10);
    EXPECT_EQ(ra.velocity(), Vec3{}) << "no gravity, no fall";
    EXPECT_NEAR(rb.velocity().y, 5 * 0.02f * 10, 1e-4f) << "5 N on 1 kg for 0.2 s";

    ra.useGravity = true;
    frames(10);
    EXPECT_NEAR(ra.velocity().y, -9.81f * 0.2f, 1e-3f);

    // Torque spins a body about its axis, and a spin can be stopped.
    push->torque = {0, 2, 0};
    frames(5);
    Vec3 spin = rb.angularVelocity();
    EXPECT_GT(spin.y, 0.1f);
    EXPECT_NEAR(spin.x, 0, 1e-4f);
    EXPECT_NEAR(spin.z, 0, 1e-4f);
    // The steady torque of 2 still acts in this step, so the opposite one must be large enough to
    // overcome it and the spin already gained.
    rb.addTorque({0, -200, 0});
    frames(1);
    EXPECT_LT(rb.angularVelocity().y, 0) << "a torque the other way turns it back";
    rb.setAngularVelocity({});
    // Left on, the torque would spin the body up again in the next step and the exact comparison
    // with zero would fail.
    push->torque = {};
    frames(1);
    EXPECT_EQ(rb.angularVelocity(), Vec3{});
    // If the force outlived its component, five more steps would add 5 * 0.02 * 5 = 0.5 to the
    // speed.
    b.removeComponent(*push);
    float vy = rb.velocity().y;
    frames(5);
    EXPECT_NEAR(rb.velocity().y, vy, 1e-5f);
}

// One step of the full force gives 100 * 0.02 = 2 units/s, scaled by distance over a radius of 10:
// at 2.5 away it is 2 * 0.75 = 1.5. The last piece is 12 away, where the scale would be negative,
// and must stay at rest instead of being pulled in. Distance counts to the body's position;
// measured to the surface of its 0.1 sphere, the results would miss the tolerance.
TEST_F(ContactsTest, ExplosionForcePushesAwayFromTheCentreFallingOffToTheRadius) {
    struct Case {
        Vec3 position;
        Vec3 expectedVelocity;  // force 100 for one step of 0.02 s on 1 kg: 2 * (1 - d / r)
    };
    const Vec3 center{1, 1, 1};
    const Case cases[] = {
        {{1, 1, 3.5f}, {0, 0, 2 * 0.75f}},                    // 2.5 along +z
        {{-6.5f, 1, 1}, {-2 * 0.25f, 0, 0}},                  // 7.5 along -x
        {{1 + 3, 1 + 4, 1}, Vec3{0.6f, 0.8f, 0} * 2 * 0.5f},  // 5 along (3, 4, 0)
        {{1, 1, 13}, {0, 0, 0}},                              // beyond the radius
    };
    std::vector<Rigidbody*> bodies;
    for (const Case& c : cases) {
        GameObject& o = spawn("piece", c.position);
        bodies.push_back(&addBody(o));
        addSphere(o, 0.1f);
    }
    frames(1);
    for (Rigidbody* r : bodies)
        r->addExplosionForce(100, center, 10);
    frames(1);
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_TRUE(nearlyEqual(bodies[i]->velocity(), cases[i].expectedVelocity, 1e-4f))
            << "case " << i;
}

// Removes itself, and whatever else it is told to, from inside its contact callbacks.
class SelfRemover : public Behaviour {
    GS_COMPONENT(SelfRemover)
public:
    // Declaring the copy constructor takes away the implicit default one, so it has to be asked
    // for.
    SelfRemover() = default;
    SelfRemover(const SelfRemover&) = default;
    // May stay null, in which case calls are not counted.
    int* calls = nullptr;  // outlives the remover
    bool removeCollider = false;
    bool destroyObjects = false;

    void onCollisionEnter(Collision& c) override { react(c.gameObject.get()); }
    void onTriggerEnter(Collider& other) override { react(&other.gameObject()); }

private:
    // Both kinds of contact end here. The collider goes first, then the objects, and the remover
    // itself last, so each removal is asked for while the callback is still running on this
    // component.
    void react(GameObject* other) {
        if (calls)
            ++*calls;
        GameObject& mine = gameObject();
        if (removeCollider)
            if (auto* col = mine.getComponentInChildren<Collider>())
                mine.removeComponent(*col);
        if (destroyObjects) {
            destroy(mine);
            if (other)
                destroy(*other);
        }
        mine.removeComponent(*this);
    }
};

// Tells a list that outlives its object what its object touched.
class Witness : public Behaviour {
    GS_COMPONENT(Witness)
public:
    Witness() = default;
    Witness(const Witness&) = default;
    // Has to be set before the first contact, because the callback uses it without a check; the
    // list must live as long as this component.
    std::vector<std::string>* heard = nullptr;
    void onTriggerEnter(Collider& other) override { heard->push_back(other.gameObject().name()); }
};

TEST_F(ContactsTest, BehaviourRemovingItselfInCollisionEnterDoesNotCrash) {
    GameObject& ground = spawn("ground", {0, -0.5f, 0});
    addBox(ground, {10, 1, 10});
    GameObject& plane = spawn("plane", {0, 1, 0});
    addBody(plane, true);
    addBox(plane);
    auto* crash = plane.addComponent<SelfRemover>();
    auto* after = plane.addComponent<ContactLog>();
    // The plain pointer cannot tell whether the component still exists, while the Ref turns empty
    // once it is gone.
    Ref<SelfRemover> ref(crash);

    frames(60);
    EXPECT_FALSE(ref) << "removed at the end of its frame";
    EXPECT_EQ(after->collisions.size(), 1u) << "later behaviours still hear the contact";
    EXPECT_NEAR(plane.transform().position().y, 0.5f, 0.05f);
}

// The three spheres all overlap, which makes the pairs a-b, a-c and b-c. Both "a" and "b" have two
// contacts, so four calls would be counted if a remover went on hearing after removing itself; the
// count of 2 shows one each. The witness on "a" stays and hears both of its contacts, although its
// object is already marked for destruction.
TEST_F(ContactsTest, CallbacksMayRemoveCollidersAndDestroyBothObjects) {
    // Several contacts begin in one step; the first callback tears everything down.
    GameObject& a = spawn("a", {0, 0, 0});
    addBody(a);
    addSphere(a, 0.5f, true);
    int removals = 0;
    auto* first = a.addComponent<SelfRemover>();
    first->calls = &removals;
    first->removeCollider = true;
    first->destroyObjects = true;
    std::vector<std::string> heard;
    a.addComponent<Witness>()->heard = &heard;
    GameObject& b = spawn("b", {0.2f, 0, 0});
    addBody(b);
    addSphere(b, 0.5f, true);
    auto* other = b.addComponent<SelfRemover>();
    other->calls = &removals;
    other->destroyObjects = true;
    GameObject& c = spawn("c", {-0.2f, 0, 0});
    addSphere(c, 0.5f);
    Ref<GameObject> ra(&a), rb(&b);

    frames(1);
    EXPECT_EQ(removals, 2) << "each remover hears once, then is gone";
    EXPECT_EQ(heard.size(), 2u) << "destroyed objects hear the rest of the step";
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    // Further steps would stumble over a pair or body still kept for the objects that are gone.
    frames(3);
}

// The second world is stepped and then dropped while the body is alive, so its teardown runs with
// foreign components around. The same upward ray misses in that world, hits in the engine's own
// after a frame, and misses again once the object is destroyed and another frame has run.
TEST(PhysicsTeardown, APhysicsWorldMadeBesideTheEngineNeitherTakesItsBodiesNorBreaksIt) {
    // Bodies join the run's world only; a world made and dropped beside it changes nothing.
    Engine engine;
    PhysicsWorld* own = &service<PhysicsWorld>();
    GameObject* o = nullptr;
    {
        PhysicsWorld extra;
        o = engine.world().createObject("o");
        o->addComponent<Rigidbody>();
        o->addComponent<CapsuleCollider>();
        extra.step(0.02f);
        EXPECT_FALSE(extra.raycast({0, -5, 0}, Vec3::up()));
    }
    EXPECT_EQ(&service<PhysicsWorld>(), own);
    engine.frame(0.02);
    EXPECT_TRUE(own->raycast({0, -5, 0}, Vec3::up()));
    engine.world().destroy(*o);
    engine.frame(0.02);
    EXPECT_FALSE(own->raycast({0, -5, 0}, Vec3::up()));
}

// The mesh has two vertices but its only triangle asks for index 2, so nothing can be built from
// it. Three frames must give one message, not one a frame.
TEST_F(ContactsTest, MeshColliderWithoutTrianglesIsLoggedAndLeftOut) {
    log::Capture capture;
    GameObject& terrain = spawn("terrain", {0, 0, 0});
    auto* mesh = terrain.addComponent<MeshCollider>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}};
    mesh->indices = {0, 1, 2};
    frames(3);
    EXPECT_EQ(capture.count("mesh collider on 'terrain' has no usable triangles"), 1u);

    // Giving the same component a proper mesh later must bring it into the world. The triangle
    // lies at y = 0 and covers the origin, so the ball of radius 0.5 stops at 0.5 instead of
    // falling on.
    mesh->setMesh({{-10, 0, -10}, {10, 0, -10}, {0, 0, 10}}, {0, 1, 2});
    GameObject& ball = spawn("ball", {0, 1, 0});
    addBody(ball, true);
    addSphere(ball, 0.5f);
    frames(60);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f) << "it lands on the triangle";
}

}  // namespace
