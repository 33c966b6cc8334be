#include "ui/DisableOnTime.h"

#include "platform/core/GameObject.h"

namespace gs {

void DisableOnTime::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("time", time);
    v.field("inDependenceTimeScale", inDependenceTimeScale);
}

void DisableOnTime::onEnable() {
    // Switching off stops the wait, so each enabling has exactly one running.
    startRoutine(*this, disableLater());
}

Routine DisableOnTime::disableLater() {
    co_await (inDependenceTimeScale ? realSeconds(time) : seconds(time));
    gameObject().setActive(false);
}

}  // namespace gs
