#pragma once

#include "platform/core/Component.h"

namespace gs {

class Collider;
struct Collision;

// Why an owner let go of the work it owns.
enum class StopReason { Deactivated, Destroyed };

// Work owned by a behaviour (routines, timers, tweens, delayed calls). The owner tells it
// when it stops, so nothing runs on behalf of a behaviour that is gone or switched off.
class OwnedTask {
public:
    OwnedTask() = default;
    OwnedTask(const OwnedTask&) = delete;
    OwnedTask& operator=(const OwnedTask&) = delete;
    virtual ~OwnedTask() { unlink(); }

    // Called once, after the task was unlinked from its owner.
    virtual void ownerStopped(StopReason reason) = 0;

    void unlink();
    bool linked() const { return head != nullptr; }

private:
    friend class Behaviour;
    OwnedTask** head = nullptr;
    OwnedTask* prev = nullptr;
    OwnedTask* next = nullptr;
};

// What ends a task besides itself: routines stop when their owner is switched off; timers
// and tweens only when it is gone.
enum class TaskLifetime { UntilDeactivated, UntilDestroyed };

// A component with the game's lifecycle. The frame order and when each step runs is the
// engine's contract with the game: see World and the host loop.
class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabledFlag; }
    void setEnabled(bool on);
    // Enabled, on an active object in a live scene.
    bool isActiveAndEnabled() const { return enabledState; }
    bool isCreated() const { return created; }
    bool isStarted() const { return started; }

    void fields(FieldVisitor& v) override;

    // Work owned by this behaviour; `OwnedTask` unlinks itself when it ends.
    void adopt(OwnedTask& task, TaskLifetime lifetime);
    // Deactivated stops the tasks that live until deactivation; Destroyed stops all.
    void stopOwnedTasks(StopReason reason);

    // Lifecycle, overridden by the game. Base steps are empty, so overrides need not call them.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onPhysicsStep() {}
    virtual void onLateUpdate() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onCollisionEnter(Collision&) {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool) {}
    virtual void onApplicationFocus(bool) {}

protected:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o), enabledFlag(o.enabledFlag) {}

private:
    friend class World;
    friend class GameObject;
    bool enabledFlag = true;
    bool created = false;
    bool enabledState = false;  // onEnable ran and onDisable has not yet
    bool started = false;
    bool destroyCalled = false;
    int updateIndex = -1;                // slot in the world's list of enabled behaviours
    OwnedTask* activeTasks = nullptr;    // TaskLifetime::UntilDeactivated
    OwnedTask* lifetimeTasks = nullptr;  // TaskLifetime::UntilDestroyed
};

}  // namespace gs
