#pragma once

#include "combat/FireRaycastTarget.h"
#include "combat/PlayerPlane.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Routine.h"
#include "platform/tween/Tween.h"

#include <vector>

namespace gs {

struct Collision;

// An enemy aircraft of an air-combat level. It grows into view, turns toward a point near the
// player, closes in, slows to the player's speed and weaves beside the player for a while,
// then breaks away and leaves. Destroying all of its aim targets shoots it down: it dives
// burning, may shed a wing, and goes when it hits something. It only ever flies straight
// along its facing axis; it steers by turning toward its look point, which the state machine
// and the tweens move about.
class FlyEnemy : public Behaviour {
    GS_COMPONENT(FlyEnemy)
public:
    static constexpr int status_come = 0;
    static constexpr int status_slowdown = 1;
    static constexpr int status_flyAway = 2;
    static constexpr int status_done = 3;
    static constexpr int status_dead = 4;

    // Seconds the aircraft takes to grow into view; it cannot be aimed at or hit until then.
    static constexpr float growTime = 0.3f;
    // Turns that aim the aircraft at its look point outright.
    static constexpr float lookTurnTime = 0.5f;
    // Seconds from the break-away to the dismissal.
    static constexpr float flyAwayTime = 3;

    FlyEnemy() = default;
    FlyEnemy(const FlyEnemy&) = default;

    // The detachable wing, a part of the model that breaks away at death; it then belongs to
    // the scene and looks after its own end (ShedWing).
    Ref<GameObject> jiyi;
    Template boomEffectTemplate;
    float turnArroundTime = 3;
    float flySpeed = 7;
    float slowdownDis = 40;
    float slowdownTime = 5;
    float dropSpeedFactor = 4;
    // Set by the dispatcher right after creation; not template data.
    Ref<PlayerPlane> playerPlane;
    // The aircraft has left the fight: shot down, or flown away.
    Event<FlyEnemy&> onDead;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    // The start-up: subclasses that override it run this first.
    void onStart() override;
    void onPhysicsStep() override;
    void onCollisionEnter(Collision& collision) override;

    Routine randomFly();
    void disMiss();
    void onDie();
    Routine breakJiyi();
    void onFireRaycastTargetDestory(FireRaycastTarget& target);
    // Called once, when the initial turn has brought the aircraft's aim onto the player.
    virtual void onAimedPlayer() {}

    int currentStatus() const { return status; }
    float currentSpeed() const { return tempSpeed; }
    GameObject* lookPoint() const { return lookObj.get(); }
    Vec3 aimOffset() const { return offset; }
    size_t aliveTargetCount() const { return allFireRaycastTargets.size(); }

protected:
    // The player exists and is alive.
    bool playerAlive() const;

    int status = status_come;
    float tempSpeed = 0;

private:
    void startInitialTurn();
    void breakAway();
    void faceLookPoint();
    void destroyLookPoint();

    Ref<GameObject> lookObj;
    Ref<Rigidbody> rb;
    double _slowdownTime = 0;
    Tween tweener;
    RoutineHandle randomFlyRoutine;
    std::vector<Ref<FireRaycastTarget>> allFireRaycastTargets;
    Vec3 offset;
};

}  // namespace gs
