/*
 * Makes the physics components known to the component registry and gives the scene loader a way to
 * look up layers by name.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConstantForce.h"
#include "platform/physics/Layers.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace gs {

void registerPhysicsComponents() {
    ComponentRegistry::add<Rigidbody>();
    ComponentRegistry::add<BoxCollider>();
    ComponentRegistry::add<SphereCollider>();
    ComponentRegistry::add<CapsuleCollider>();
    ComponentRegistry::add<MeshCollider>();
    ComponentRegistry::add<ConstantForce>();
    // The lookup runs when the loader calls it, so registering does not itself read the layer
    // file. An unknown name yields -1.
    SceneLoader::setLayerResolver([](std::string_view name) { return Layers::nameToLayer(name); });
}

}  // namespace gs
