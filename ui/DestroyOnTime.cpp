/*
 * Starts a routine at onStart that waits for the set time and then destroys the whole object, not
 * just this component.
 */
#include "ui/DestroyOnTime.h"

#include "platform/core/Context.h"
#include "platform/core/World.h"

namespace gs {

void DestroyOnTime::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("time", time);
    v.field("inDependenceTimeScale", inDependenceTimeScale);
}

void DestroyOnTime::onStart() {
    startRoutine(*this, destroyLater());
}

Routine DestroyOnTime::destroyLater() {
    // The clock is chosen once, when the wait begins.
    co_await (inDependenceTimeScale ? realSeconds(time) : seconds(time));
    service<World>().destroy(gameObject());
}

}  // namespace gs
