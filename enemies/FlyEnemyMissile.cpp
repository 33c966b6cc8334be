/*
 * Launches a single missile on a timer. onStart schedules fireMissile, which judges the situation
 * only when the timer fires, then spawns the missile and hands it its damage, target and starting
 * speed.
 */
#include "enemies/FlyEnemyMissile.h"

#include "enemies/EnemyMissile.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/time/Timer.h"

namespace gs {

void FlyEnemyMissile::fields(FieldVisitor& v) {
    FlyEnemy::fields(v);
    v.field("missileShootTime", missileShootTime);
    v.field("missileDamage", missileDamage);
    v.field("shootAnchor", shootAnchor);
    v.field("missileTemplate", missileTemplate);
}

void FlyEnemyMissile::onStart() {
    FlyEnemy::onStart();
    // Bound to the carrier: one removed before the launch launches nothing.
    startTimer(*this, missileShootTime, [this] { fireMissile(); });
}

void FlyEnemyMissile::fireMissile() {
    if (!playerAlive() || status == status_dead || !missileTemplate)
        return;
    // The anchor supplies only the position; its own rotation has no effect on the heading.
    Transform& from = shootAnchor ? shootAnchor->transform() : transform();
    Vec3 at = from.position();
    // Along the carrier's direction of flight.
    Quat heading = Quat::lookRotation(transform().forward(), Vec3::up());
    GameObject* missile = service<World>().instantiate(missileTemplate, at, heading);
    auto* launched = missile->getComponent<EnemyMissile>();
    if (!launched) {
        log::error("FlyEnemyMissile '{}': missileTemplate '{}' has no EnemyMissile",
                   gameObject().name(), missileTemplate.path);
        // Without the component it would have no target or damage, so the spawned object is
        // removed again.
        service<World>().destroy(*missile);
        return;
    }
    launched->damage = missileDamage;
    // The dereference relies on the playerAlive() check above.
    launched->target = &playerPlane->gameObject();
    launched->startSpeed = tempSpeed;
}

}  // namespace gs
