#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace gs {

class Camera;

// Shakes the camera it sits on around its resting place, strongest at the kick and dying
// away over a fraction of a second. Kicks add up to a ceiling, so a chain of explosions
// rattles harder without throwing the view away. A camera that has left its mount (the death
// camera) is not shaken: its own move owns its position.
class CameraShaker final : public Behaviour {
    GS_COMPONENT(CameraShaker)
public:
    // Units of camera travel at full strength, the ceiling of the strength, and the strength
    // lost per second.
    static constexpr float travel = 0.6f;
    static constexpr float ceiling = 1;
    static constexpr float decay = 3.5f;

    CameraShaker() = default;
    CameraShaker(const CameraShaker&) = default;

    // Kicks the camera, adding a shaker to it on first use.
    static void kick(Camera& camera, float strength);
    // Leaves the camera where it is and shakes it no more (another move takes it over).
    static void stop(Camera& camera);

    void onUpdate() override;

    float strength = 0;

private:
    void settle();

    Vec3 rest;
    bool shaking = false;
};

}  // namespace gs
