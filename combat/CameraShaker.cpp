/*
 * Offsets a camera by a random vector each frame while a decaying strength lasts. A kick raises
 * the strength, the update spends it, and settling restores the resting position. Stopping also
 * disables the component, and kicks are ignored while it stays disabled.
 */
#include "combat/CameraShaker.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace gs {

void CameraShaker::kick(Camera& camera, float amount) {
    GameObject& o = camera.gameObject();
    if (!o.parentObject() || amount <= 0)
        return;
    CameraShaker* shaker = o.getComponent<CameraShaker>();
    if (!shaker)
        shaker = o.addComponent<CameraShaker>();
    if (!shaker->enabled())
        return;
    // Rest is recorded only when a shake begins; taking it during one would store a displaced
    // position and let the camera drift.
    if (!shaker->shaking) {
        shaker->rest = o.transform().localPosition();
        shaker->shaking = true;
    }
    shaker->strength = std::min(ceiling, shaker->strength + amount);
}

void CameraShaker::stop(Camera& camera) {
    if (CameraShaker* shaker = camera.gameObject().getComponent<CameraShaker>()) {
        shaker->strength = 0;
        shaker->shaking = false;
        shaker->setEnabled(false);
    }
}

void CameraShaker::onUpdate() {
    if (!shaking)
        return;
    if (!gameObject().parentObject()) {
        strength = 0;
        shaking = false;
        return;
    }
    // From strength 1 the shake lasts about 0.29 seconds; at 0.5 the reach is 0.6 * 0.25 = 0.15
    // units.
    strength = std::max(0.0f, strength - decay * static_cast<float>(Time::deltaTime()));
    if (strength <= 0) {
        settle();
        return;
    }
    // Squared, so the tail of the shake fades out instead of stopping on a jolt.
    const float reach = travel * strength * strength;
    transform().setLocalPosition(rest + Random::insideUnitSphere() * reach);
}

void CameraShaker::settle() {
    transform().setLocalPosition(rest);
    shaking = false;
}

}  // namespace gs
