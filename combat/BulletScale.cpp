/*
 * Multiplies the remembered starting scale, not the current one, by a factor summed from frame
 * times, so the growth does not compound.
 */
#include "combat/BulletScale.h"

#include "platform/core/Transform.h"
#include "platform/time/Time.h"

namespace gs {

void BulletScale::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("scaleSpeed", scaleSpeed);
}

void BulletScale::onStart() {
    initScale = transform().localScale();
}

void BulletScale::onUpdate() {
    temp += static_cast<float>(Time::deltaTime()) * scaleSpeed / 5;
    transform().setLocalScale(initScale * temp);
}

}  // namespace gs
