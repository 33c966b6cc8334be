#include "levels/Soldier.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"

namespace gs {

void Soldier::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("animator", animator);
    v.field("runSpeed", runSpeed);
    v.field("idleTime", idleTime);
}

void Soldier::onStart() {
    idleTimer = startTimer(*this, idleTime, [this] {
        inRun = true;
        if (Animator* a = animator.get())
            a->setTrigger(actionRun);
    });
}

void Soldier::onUpdate() {
    if (!inRun)
        return;
    Transform& t = transform();
    const Vec3 v = t.forward() * static_cast<float>(Time::deltaTime()) * runSpeed;
    // The step is taken along the soldier's own axes, so a turned soldier's heading is turned
    // a second time; level data places soldiers with that in mind.
    t.setPosition(t.position() + t.transformDirection(v));
}

void Soldier::onDie() {
    // A wreck stays in the scene with this behaviour on it; its idle timer must not get it
    // up and running once it is dead.
    idleTimer.cancel();
    if (Animator* a = animator.get())
        a->setEnabled(false);
    inRun = false;
    for (Rigidbody* body : gameObject().getComponentsInChildren<Rigidbody>())
        if (body->enabled())
            body->setVelocity(Vec3::zero());
}

}  // namespace gs
