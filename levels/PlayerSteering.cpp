#include "levels/PlayerSteering.h"

#include "combat/PlayerPlane.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "services/PrefKeys.h"
#include "services/PrefManager.h"

namespace gs {

void PlayerSteering::apply(PlayerPlane& plane) {
    // The stored degrees per inch are relative to the default, which is the aircraft's own
    // rotateSpeed: a tuned aircraft stays tuned, only faster or slower.
    plane.steerSensitivity = static_cast<float>(PrefManager::getSteerSensitivity()) /
                             static_cast<float>(PrefKeys::steerSensitivity.absent);
    plane.steerInvertY = PrefManager::isSteerInvertY();
}

void PlayerSteering::applyToScene() {
    for (PlayerPlane* plane : service<World>().findAll<PlayerPlane>())
        apply(*plane);
}

}  // namespace gs
