/*
 * Checks creation of components from type names and calls to methods by name, with the types and
 * the fire method that DataTest registers. A call on an object names TypeName.method, while a call
 * on a component names the method alone. Failed calls return false and log a line, and the counter
 * fired shows whether a method really ran.
 */
#include "DataTestSupport.h"

using namespace gs;
using namespace gs::test;

namespace {

class ComponentRegistryTest : public DataTest {};

TEST_F(ComponentRegistryTest, CreatesRegisteredTypesByName) {
    auto made = ComponentRegistry::create("Shooter");
    ASSERT_TRUE(made);
    EXPECT_NE(dynamic_cast<Shooter*>(made.get()), nullptr);
    EXPECT_EQ(made->typeName(), "Shooter");
    // A near miss gives null, not the closest type.
    EXPECT_EQ(ComponentRegistry::create("Shooterr"), nullptr);
    EXPECT_TRUE(ComponentRegistry::has("Marker"));
    // The base class is not registered, so data can't ask for it by name.
    EXPECT_FALSE(ComponentRegistry::has("Component"));
}

TEST_F(ComponentRegistryTest, DataCallsMethodsByName) {
    Engine engine;
    GameObject* plane = GameObject::create("Plane");
    plane->addComponent<Marker>();
    auto* shooter = plane->addComponent<Shooter>();
    GameObject* heavy = GameObject::create("Heavy");
    auto* heavyShooter = heavy->addComponent<HeavyShooter>();

    EXPECT_TRUE(ComponentRegistry::hasMethod("Shooter.fire"));
    EXPECT_TRUE(ComponentRegistry::invoke(*plane, "Shooter.fire"));
    EXPECT_TRUE(ComponentRegistry::invoke(*shooter, "fire"));
    EXPECT_EQ(shooter->fired, 2);
    // Registered on the base type, found on the derived one, by either name.
    EXPECT_TRUE(ComponentRegistry::invoke(*heavy, "HeavyShooter.fire"));
    EXPECT_TRUE(ComponentRegistry::invoke(*heavy, "Shooter.fire"));
    EXPECT_TRUE(ComponentRegistry::invoke(*heavyShooter, "fire"));
    // Three successful calls ran the method on one and the same component.
    EXPECT_EQ(heavyShooter->fired, 3);

    log::Capture capture;
    EXPECT_FALSE(ComponentRegistry::invoke(*plane, "Shooter.reload"));
    // The plane does have a Marker, but no method was registered for it; Heavy has no Marker at
    // all, which gives a different message.
    EXPECT_FALSE(ComponentRegistry::invoke(*plane, "Marker.fire"));
    EXPECT_FALSE(ComponentRegistry::invoke(*heavy, "Marker.fire"));
    EXPECT_FALSE(ComponentRegistry::invoke(*plane, "fire"));
    EXPECT_EQ(
        errorLines(capture),
        (std::vector<std::string>{"method call failed: 'Shooter' has no method 'reload'",
                                  "method call failed: 'Marker' has no method 'fire'",
                                  "method call failed: object 'Heavy' has no component 'Marker'",
                                  "method call failed: 'fire' is not TypeName.method"}));
    EXPECT_EQ(shooter->fired, 2);
}

TEST_F(ComponentRegistryTest, RemovedComponentsAreNotCalledAndTheCallIsDroppedQuietly) {
    Engine engine;
    GameObject* plane = GameObject::create("Plane");
    auto* shooter = plane->addComponent<Shooter>();
    plane->removeComponent(*shooter);
    log::Capture capture;
    EXPECT_FALSE(ComponentRegistry::invoke(*plane, "Shooter.fire"));
    // No frame has run since the removal, so the component still exists and its counter can be
    // read.
    EXPECT_EQ(shooter->fired, 0);
    // Taken off on purpose, so not worth an error line; the object never had a Marker.
    EXPECT_EQ(capture.count("method call dropped: 'Shooter' left object 'Plane'"), 1u);
    EXPECT_FALSE(capture.contains("method call failed"));
    EXPECT_FALSE(ComponentRegistry::invoke(*plane, "Marker.fire"));
    EXPECT_EQ(capture.count("method call failed: object 'Plane' has no component 'Marker'"), 1u);
}

}  // namespace
