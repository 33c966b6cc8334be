/*
 * Fills the component registry with the enemy behaviours. A new enemy behaviour that scene or
 * template data should be able to name needs its own add line here.
 */
#include "enemies/EnemyComponents.h"

#include "enemies/EnemyDispatcher.h"
#include "enemies/EnemyMissile.h"
#include "enemies/FlyEnemy.h"
#include "enemies/FlyEnemyBullet.h"
#include "enemies/FlyEnemyMissile.h"
#include "enemies/ShedWing.h"
#include "platform/data/ComponentRegistry.h"

namespace gs {

void registerEnemyComponents() {
    ComponentRegistry::add<FlyEnemy>();
    ComponentRegistry::add<FlyEnemyBullet>();
    ComponentRegistry::add<FlyEnemyMissile>();
    ComponentRegistry::add<EnemyMissile>();
    ComponentRegistry::add<EnemyDispatcher>();
    ComponentRegistry::add<ShedWing>();
}

}  // namespace gs
