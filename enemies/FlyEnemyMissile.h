#pragma once

#include "enemies/FlyEnemy.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace gs {

// The missile carrier: an enemy aircraft that launches one homing missile `missileShootTime`
// after its start-up, unless it is dead or the player is missing or dead by then.
class FlyEnemyMissile final : public FlyEnemy {
    GS_COMPONENT(FlyEnemyMissile)
public:
    FlyEnemyMissile() = default;
    FlyEnemyMissile(const FlyEnemyMissile&) = default;

    float missileShootTime = 5;
    float missileDamage = 0;
    // The launch point; the carrier's own position when the template leaves it out.
    Ref<GameObject> shootAnchor;
    Template missileTemplate;

    void fields(FieldVisitor& v) override;
    void onStart() override;

    void fireMissile();
};

}  // namespace gs
