#pragma once

#include <string_view>

namespace gs {

// The collision layers the combat code names. They are looked up by name when used, so the
// layer settings must spell them exactly so.
struct TagLayers {
    // Named only by the layer settings and template data.
    static constexpr std::string_view layerEnemy = "Enemy";
    // The only layer the player's sight ray sees.
    static constexpr std::string_view layerRaycastEnemy = "RaycastEnemy";
    // Hit-zone triggers: what the player's bullets probe for and damage.
    static constexpr std::string_view layerEnemyHit = "EnemyHit";
    // Named only by the layer settings and template data.
    static constexpr std::string_view layerEnemyMissile = "EnemyMissile";
    // A bullet on this layer is an enemy's.
    static constexpr std::string_view layerEnemyBullet = "EnemyBullet";
};

}  // namespace gs
