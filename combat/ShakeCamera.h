#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"

namespace gs {

// Put on an explosion's template: when the explosion appears it kicks the main camera, harder
// the nearer it went off.
class ShakeCamera final : public Behaviour {
    GS_COMPONENT(ShakeCamera)
public:
    ShakeCamera() = default;
    ShakeCamera(const ShakeCamera&) = default;

    // The kick at `fullAt` units from the camera or nearer; it falls off with distance beyond.
    float strength = 0.5f;
    float fullAt = 60;

    void fields(FieldVisitor& v) override;
    void onStart() override;
};

}  // namespace gs
