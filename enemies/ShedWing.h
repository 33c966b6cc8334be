#pragma once

#include "platform/core/Behaviour.h"

namespace gs {

// A wing shed by a shot-down aircraft. It falls free, in sight of the player for as long as it
// stays there, and goes once it has been out of the main camera's view, or at rest, for a
// moment: shed wings were never removed, and each one kept a body in the physics world for
// the rest of the level, so a long fight grew dearer by the minute.
class ShedWing final : public Behaviour {
    GS_COMPONENT(ShedWing)
public:
    // How long a wing stays once out of view or at rest; a glance away is not enough.
    static constexpr float lingerTime = 1;
    // Slower than this counts as at rest.
    static constexpr float restSpeed = 0.2f;
    // A sphere around the wing's position that holds all of it, for the view test.
    static constexpr float boundsRadius = 3;

    ShedWing() = default;
    ShedWing(const ShedWing&) = default;

    void onUpdate() override;

private:
    float unseenFor = 0;
    float restingFor = 0;
};

}  // namespace gs
