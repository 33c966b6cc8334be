#include "platform/core/Behaviour.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace gs {

Transform& Component::transform() const {
    return owner->transform();
}

GameObject* Template::get() const {
    return prototype.get();
}
Template::operator bool() const {
    return prototype.get() != nullptr;
}

void OwnedTask::unlink() {
    if (!head)
        return;
    if (prev)
        prev->next = next;
    else
        *head = next;
    if (next)
        next->prev = prev;
    head = nullptr;
    prev = next = nullptr;
}

Behaviour::~Behaviour() {
    stopOwnedTasks(StopReason::Destroyed);
}

void Behaviour::fields(FieldVisitor& v) {
    v.field("enabled", enabledFlag);
}

void Behaviour::setEnabled(bool on) {
    if (enabledFlag == on)
        return;
    enabledFlag = on;
    if (hasOwner() && gameObject().isLive() && !isRemoved())
        service<World>().refresh(gameObject());
}

void Behaviour::adopt(OwnedTask& task, TaskLifetime lifetime) {
    task.unlink();
    OwnedTask*& list = lifetime == TaskLifetime::UntilDeactivated ? activeTasks : lifetimeTasks;
    task.head = &list;
    task.next = list;
    if (list)
        list->prev = &task;
    list = &task;
}

namespace {
// Stopping one task may end others (a routine whose frame holds a timer), so the head is taken
// one at a time rather than walking a list that may change underneath.
void stopAll(OwnedTask*& list, StopReason reason) {
    while (list) {
        OwnedTask* t = list;
        t->unlink();
        t->ownerStopped(reason);
    }
}
}  // namespace

void Behaviour::stopOwnedTasks(StopReason reason) {
    stopAll(activeTasks, reason);
    if (reason == StopReason::Destroyed)
        stopAll(lifetimeTasks, reason);
}

}  // namespace gs
