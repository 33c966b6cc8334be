/*
 * Turns the counts of one level into points and stars. ofScene() copies the figures from the
 * player's aircraft and the level's controller into a plain struct, and the other methods compute
 * from that copy alone, so the score stays the same after the scene is gone. For example, a won
 * air level with 6 of 8 planes down, half the health and 30 hits from 120 shots gives 600 + 375 +
 * 94 = 1069 points and three stars.
 */
#include "levels/LevelScore.h"

#include "levels/AirController.h"
#include "levels/LandController.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

namespace gs {

float LevelScore::accuracy() const {
    if (shotsFired <= 0)
        return 0;
    // The casts matter: in whole numbers 30 / 120 would be 0, not 0.25.
    return std::clamp(static_cast<float>(shotsHit) / static_cast<float>(shotsFired), 0.0f, 1.0f);
}

float LevelScore::destroyed() const {
    const int down = ground ? targets + soldiers : planes + gunners + carriers;
    const int all = ground ? groundTargets : aircraft;
    // Guards the division; with nothing to destroy, both bonuses are zero.
    if (all <= 0)
        return 0;
    return std::clamp(static_cast<float>(down) / static_cast<float>(all), 0.0f, 1.0f);
}

int LevelScore::points() const {
    int total = planes * planePoints + gunners * gunnerPoints + carriers * carrierPoints +
                targets * targetPoints + soldiers * soldierPoints;
    if (won) {
        const float share = destroyed();
        total +=
            static_cast<int>(std::lround(share * std::clamp(health, 0.0f, 1.0f) * healthPoints));
        // Each bonus is rounded on its own: 0.75 * 0.25 * 500 = 93.75 adds 94.
        total += static_cast<int>(std::lround(share * accuracy() * accuracyPoints));
    }
    return total;
}

int LevelScore::stars() const {
    if (!won)
        return 0;
    if (ground)
        return targets + soldiers >= groundTargets ? 3 : 1;
    // Of 7 aircraft, 5 down give 20 against 21 and miss the third star; 6 give 24 and reach it.
    const int down = planes + gunners + carriers;
    // Whole numbers, so "three quarters" of eight is six and not five and a bit.
    if (4 * down >= 3 * aircraft && 2 * health >= 1)
        return 3;
    if (2 * down >= aircraft)
        return 2;
    return 1;
}

LevelScore LevelScore::ofScene(bool won) {
    LevelScore s;
    s.won = won;
    const World& world = service<World>();
    const PlayerPlane* plane = world.findFirst<PlayerPlane>();
    if (plane) {
        // A full health of zero or less yields 0 instead of a division by it.
        s.health = plane->HP > 0 ? std::clamp(plane->currentHP / plane->HP, 0.0f, 1.0f) : 0;
        s.shotsFired = plane->shotsFired;
        s.shotsHit = plane->shotsHit;
    }
    if (const LandController* land = world.findFirst<LandController>()) {
        s.ground = true;
        s.groundTargets = land->groundTargets;
        s.targets = land->targetsDown;
        s.soldiers = land->soldiersDown;
    } else if (const AirController* air = world.findFirst<AirController>()) {
        if (const EnemyDispatcher* dispatcher = air->enemyDispatcher.get()) {
            const EnemyDispatcher::Tally& t = dispatcher->tally();
            s.aircraft = t.sent;
            s.planes = t.planes;
            s.gunners = t.gunners;
            s.carriers = t.carriers;
        }
    }
    return s;
}

}  // namespace gs
