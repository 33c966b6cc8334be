#include "levels/LevelScore.h"

#include <gtest/gtest.h>

namespace gs {
namespace {

LevelScore air(bool won, int aircraft, int planes, int gunners, int carriers, float health,
               int fired, int hit) {
    LevelScore s;
    s.won = won;
    s.aircraft = aircraft;
    s.planes = planes;
    s.gunners = gunners;
    s.carriers = carriers;
    s.health = health;
    s.shotsFired = fired;
    s.shotsHit = hit;
    return s;
}

LevelScore ground(bool won, int standing, int targets, int soldiers, int fired, int hit) {
    LevelScore s;
    s.ground = true;
    s.won = won;
    s.groundTargets = standing;
    s.targets = targets;
    s.soldiers = soldiers;
    s.shotsFired = fired;
    s.shotsHit = hit;
    return s;
}

// The rule a player reads: kills by kind, and on a win the health and accuracy bonuses in
// proportion to what was destroyed; stars for a win only, by the share shot down and the
// health kept in the air, by whether every target fell on the ground.
TEST(LevelScore, PointsAndStarsFollowTheReadableRule) {
    struct Case {
        const char* what;
        LevelScore score;
        int points;
        int stars;
    };
    const Case cases[] = {
        {"air, every kind down, full health, half the bullets struck",
         air(true, 4, 2, 1, 1, 1, 100, 50), 2 * 100 + 150 + 200 + 1000 + 250, 3},
        {"air, three quarters down with half the health", air(true, 8, 6, 0, 0, 0.5f, 10, 0),
         600 + 375, 3},
        {"air, three quarters down but under half the health", air(true, 8, 6, 0, 0, 0.49f, 0, 0),
         600 + 368, 2},
        {"air, half down", air(true, 8, 4, 0, 0, 1, 0, 0), 400 + 500, 2},
        {"air, under half down", air(true, 8, 3, 0, 0, 1, 0, 0), 300 + 375, 1},
        {"air, nothing down: the win alone", air(true, 8, 0, 0, 0, 1, 0, 0), 0, 1},
        {"air, lost: kills only, no star", air(false, 8, 6, 1, 0, 0, 100, 90), 750, 0},
        {"ground, every target down", ground(true, 5, 4, 1, 20, 5), 450 + 1000 + 125, 3},
        {"ground, won by the clock with targets standing", ground(true, 5, 4, 0, 20, 20),
         400 + 800 + 400, 1},
        {"ground, won by the clock with nothing done", ground(true, 5, 0, 0, 0, 0), 0, 1},
        {"ground, lost", ground(false, 5, 5, 0, 10, 10), 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.score.points(), c.points);
        EXPECT_EQ(c.score.stars(), c.stars);
    }
}

TEST(LevelScore, AccuracyStaysWithinOneAndNoShotsIsNoAccuracy) {
    EXPECT_EQ(air(true, 1, 1, 0, 0, 1, 0, 0).accuracy(), 0);
    EXPECT_EQ(air(true, 1, 1, 0, 0, 1, 4, 9).accuracy(), 1) << "a bullet counted twice";
    EXPECT_FLOAT_EQ(air(true, 1, 1, 0, 0, 1, 4, 1).accuracy(), 0.25f);
}

}  // namespace
}  // namespace gs
