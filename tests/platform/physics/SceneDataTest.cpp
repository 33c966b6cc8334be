/*
 * Loads a scene written as JSON and checks that its layers, hierarchy and component fields reach
 * live physics. The parsed roots move into the engine's world, the objects are then looked up by
 * path, and after one frame raycasts test the colliders' shapes and places. Component types are
 * registered before the parse, since the scene names them by string.
 */
#include "PhysicsFixture.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConstantForce.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsComponents.h"

using namespace gs;
using namespace gs::testing;

namespace {

class SceneDataTest : public PhysicsFixture {
protected:
    SceneDataTest() { registerPhysicsComponents(); }
    // The registry and the layer resolver are static, so they are emptied here and the next test
    // starts without them.
    ~SceneDataTest() override {
        ComponentRegistry::clear();
        SceneLoader::setLayerResolver({});
    }
};

TEST_F(SceneDataTest, SceneFilesSetPhysicsFieldsAndNameLayers) {
    auto file = SceneLoader::parse(R"({"objects": [
        {"id": 1, "name": "enemy", "layer": "Enemy", "transform": {"position": [0, 0, 20]},
         "components": [
            {"type": "Rigidbody", "fields": {"mass": 2, "useGravity": false, "drag": 0.5}},
            {"type": "CapsuleCollider", "fields": {"radius": 1, "height": 6, "direction": "Z"}},
            {"type": "ConstantForce", "fields": {"force": [0, 4, 0]}}]},
        {"id": 2, "name": "zone", "parent": 1, "layer": "EnemyHit",
         "components": [{"type": "BoxCollider",
                         "fields": {"isTrigger": true, "size": [1, 2, 3], "center": [0, 1, 0]}}]},
        {"id": 3, "name": "ground", "layer": "Ground",
         "components": [{"type": "MeshCollider", "fields": {
            "vertices": [[-50, -5, -50], [50, -5, -50], [0, -5, 50]], "indices": [0, 1, 2]}}]}
    ]})",
                                   "resources/scenes/Case.json");
    ASSERT_TRUE(file) << file.error();
    for (auto& root : file->roots)
        engine.world().addRoot(std::move(root));

    GameObject* enemy = engine.world().findByPath("enemy");
    GameObject* zone = engine.world().findByPath("enemy/zone");
    ASSERT_TRUE(enemy && zone);
    EXPECT_EQ(enemy->layer(), Layers::nameToLayer("Enemy"));
    EXPECT_EQ(zone->layer(), Layers::nameToLayer("EnemyHit"));
    auto* rb = enemy->getComponent<Rigidbody>();
    EXPECT_EQ(rb->mass, 2);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_EQ(enemy->getComponent<CapsuleCollider>()->direction, CapsuleDirection::Z);
    auto* box = zone->getComponent<BoxCollider>();
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->size, (Vec3{1, 2, 3}));
    EXPECT_EQ(engine.world().findByPath("ground")->getComponent<MeshCollider>()->indices.size(),
              3u);

    // Gravity is off for this body, so only the constant force can give the upward velocity
    // checked at the end.
    frames(1);
    // The capsule lies along z: six long, so its near end is at 17.
    auto hull = physics.raycast({0, 0, 0}, Vec3::forward(), 100, Layers::mask({"Enemy"}));
    ASSERT_TRUE(hull);
    EXPECT_NEAR(hull->distance, 17, 1e-2f);
    // The zone states no transform, so it sits at the enemy's z of 20, and its depth of 3 puts the
    // near face at 18.5. The box spans y from 0 to 2, which is why the ray runs at 0.5.
    auto hitZone = physics.raycast({0, 0.5f, 0}, Vec3::forward(), 100, Layers::mask({"EnemyHit"}));
    ASSERT_TRUE(hitZone);
    EXPECT_NEAR(hitZone->distance, 18.5f, 1e-2f);
    // The layer mask is matched against the zone, but the hit reports the object that holds the
    // Rigidbody.
    EXPECT_EQ(hitZone->gameObject.get(), enemy);
    EXPECT_TRUE(physics.raycast({0, 0, 0}, -Vec3::up(), 100, Layers::mask({"Ground"})));
    EXPECT_GT(rb->velocity().y, 0) << "the constant force lifts it";
}

}  // namespace
