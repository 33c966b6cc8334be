#pragma once

#include "combat/FireRaycastTarget.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Routine.h"

namespace gs {

class Collider;

// The homing missile of the missile carrier. It coasts along its launch direction, sinking a
// little in its first second, then locks on: its look point swings from straight ahead onto
// the target over `aimTime` and then rides on the target, and the missile points at the look
// point at every physics step. It goes when its aim target is shot down or when it touches
// the player's aircraft, which takes its damage.
class EnemyMissile final : public Behaviour {
    GS_COMPONENT(EnemyMissile)
public:
    EnemyMissile() = default;
    EnemyMissile(const EnemyMissile&) = default;

    float idleTime = 2;
    float idleHeightOffset = 5;
    float moveSpeed = 20;
    float aimTime = 2;
    // Set by the launcher right after creating the missile; not template data.
    float startSpeed = 0;
    Ref<GameObject> target;
    float damage = 0;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onStart() override;
    void onPhysicsStep() override;
    void onTriggerEnter(Collider& other) override;

    Routine lockTarget();
    void onKilled(FireRaycastTarget& _fireRaycastTarget);

    GameObject* lookPoint() const { return missileLookAt.get(); }

private:
    void kill();

    Ref<FireRaycastTarget> fireRaycastTarget;
    Ref<Rigidbody> rb;
    Ref<GameObject> missileLookAt;
    bool killed = false;
};

}  // namespace gs
