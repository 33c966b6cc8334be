#include "ui/CRotate.h"

#include "platform/core/GameObject.h"
#include "platform/time/Time.h"

namespace gs {

void CRotate::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("speed", speed);
    v.field("useUnscaledTime", useUnscaledTime);
}

void CRotate::onUpdate() {
    const auto dt =
        static_cast<float>(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    Transform& t = transform();
    // Normalised each frame: a spinner multiplies rotations for as long as it lives.
    t.setLocalRotation((t.localRotation() * Quat::euler({0, 0, speed * dt})).normalized());
}

}  // namespace gs
