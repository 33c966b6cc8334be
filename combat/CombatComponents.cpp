/*
 * Registers the combat behaviours by type, then three PlayerPlane handlers by name.
 */
#include "combat/CombatComponents.h"

#include "combat/Bullet.h"
#include "combat/BulletScale.h"
#include "combat/CameraShaker.h"
#include "combat/FireRaycastTarget.h"
#include "combat/PlayerPlane.h"
#include "combat/ShakeCamera.h"
#include "platform/data/ComponentRegistry.h"

namespace gs {

void registerCombatComponents() {
    ComponentRegistry::add<PlayerPlane>();
    ComponentRegistry::add<Bullet>();
    ComponentRegistry::add<BulletScale>();
    ComponentRegistry::add<FireRaycastTarget>();
    ComponentRegistry::add<CameraShaker>();
    ComponentRegistry::add<ShakeCamera>();
    // The string is the name the data uses, so it has to stay the same even if the C++ method is
    // renamed.
    ComponentRegistry::addMethod<PlayerPlane>("onPointerDown", &PlayerPlane::onPointerDown);
    ComponentRegistry::addMethod<PlayerPlane>("onDrag", &PlayerPlane::onDrag);
    ComponentRegistry::addMethod<PlayerPlane>("onPointerUp", &PlayerPlane::onPointerUp);
}

}  // namespace gs
