#include "ui/CRotate1.h"

#include "platform/core/GameObject.h"
#include "platform/time/Time.h"

namespace gs {

void CRotate1::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("localRotateAxes", localRotateAxes);
    v.field("speed", speed);
    v.field("useUnscaledTime", useUnscaledTime);
}

void CRotate1::onUpdate() {
    const auto dt =
        static_cast<float>(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    Transform& t = transform();
    // Normalised each frame: a spinner multiplies rotations for as long as it lives.
    t.setLocalRotation(
        (t.localRotation() * Quat::euler(localRotateAxes * (dt * speed))).normalized());
}

}  // namespace gs
