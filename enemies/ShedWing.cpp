/*
 * Keeps two separate timers, out of view and at rest, and destroys the wing's object once either
 * has run long enough without a break.
 */
#include "enemies/ShedWing.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"

namespace gs {

void ShedWing::onUpdate() {
    const float dt = static_cast<float>(Time::deltaTime());
    const Camera* camera = Camera::main();
    const bool seen = camera && camera->seesSphere(transform().position(), boundsRadius);
    // With no main camera the wing counts as unseen, so it still goes after lingerTime.
    unseenFor = seen ? 0 : unseenFor + dt;
    const Rigidbody* body = gameObject().getComponent<Rigidbody>();
    const bool resting = body && body->velocity().length() < restSpeed;
    restingFor = resting ? restingFor + dt : 0;
    if (unseenFor >= lingerTime || restingFor >= lingerTime)
        service<World>().destroy(gameObject());
}

}  // namespace gs
