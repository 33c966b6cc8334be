/*
 * Kicks the main camera when the component starts, with a strength scaled by distance; without a
 * main camera nothing happens.
 */
#include "combat/ShakeCamera.h"

#include "combat/CameraShaker.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

#include <algorithm>

namespace gs {

void ShakeCamera::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("strength", strength);
    v.field("fullAt", fullAt);
}

void ShakeCamera::onStart() {
    Camera* camera = Camera::main();
    if (!camera)
        return;
    const float d = distance(camera->transform().position(), transform().position());
    // With fullAt 60, a distance of 120 gives 0.5, half the strength; the d <= 0 test keeps zero
    // out of the division.
    const float near = d <= fullAt || d <= 0 ? 1.0f : fullAt / d;
    CameraShaker::kick(*camera, strength * std::clamp(near, 0.0f, 1.0f));
}

}  // namespace gs
