#pragma once

#include "enemies/FlyEnemy.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace gs {

// The gunner: an enemy aircraft that, once its initial turn has brought it onto the player,
// fires bursts from two guns in turn at where the player is, until it is found dead at the
// start of a burst or is removed.
class FlyEnemyBullet final : public FlyEnemy {
    GS_COMPONENT(FlyEnemyBullet)
public:
    FlyEnemyBullet() = default;
    FlyEnemyBullet(const FlyEnemyBullet&) = default;

    float shootTime = 1;
    float shootInterval = 3;
    float bulletSpeed = 20;
    float bulletDamage = 100;
    // Fire-rate multiplier, greater than 0.
    float shootSpeed = 1;
    // The enemy bullet; it must sit on the layer EnemyBullet.
    Template bulletTemplate;
    Ref<GameObject> shootAnchorLeft;
    Ref<GameObject> shootAnchorRight;
    Ref<GameObject> shootEffectAnchorLeft;
    Ref<GameObject> shootEffectAnchorRight;
    Template shootEffectTemplate;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onAimedPlayer() override;

    Routine attack();
    void shoot();
    void stopShoot();
    Routine realShoot(Ref<GameObject> anchor, Ref<GameObject> effectAnchor, float delay);
    void genBullet(GameObject* anchor, GameObject* effectAnchor);

    // The fire interval of one gun.
    float interval() const;

private:
    RoutineHandle shootLeft;
    RoutineHandle shootRight;
};

}  // namespace gs
