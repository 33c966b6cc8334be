#pragma once

// What a player did in one level and what it earns. Points: every enemy aircraft shot down
// by its kind, every ground target and soldier destroyed, and on a won level a bonus for the
// health kept and one for the accuracy of the guns, both in proportion to the share of the
// enemy destroyed, so a level left to win itself earns nothing for them. Stars, for a won
// level only:
//
//   air level:    one for the win, two with at least half the enemy aircraft shot down,
//                 three with at least three quarters shot down and half the health kept;
//   ground level: one when the clock won it with targets still standing, three with every
//                 target down.
//
// A lost level scores its kills and earns no star.

namespace gs {

class BaseController;

struct LevelScore {
    static constexpr int planePoints = 100;
    static constexpr int gunnerPoints = 150;
    static constexpr int carrierPoints = 200;
    static constexpr int targetPoints = 100;
    static constexpr int soldierPoints = 50;
    // For the whole of the health kept, and for every bullet striking.
    static constexpr int healthPoints = 1000;
    static constexpr int accuracyPoints = 500;

    bool ground = false;
    bool won = false;
    // Air: aircraft sent, and shot down by kind.
    int aircraft = 0;
    int planes = 0;
    int gunners = 0;
    int carriers = 0;
    // Ground: targets standing at the start, and destroyed (soldiers apart).
    int groundTargets = 0;
    int targets = 0;
    int soldiers = 0;
    // Share of the aircraft's health kept, 0 to 1.
    float health = 1;
    int shotsFired = 0;
    int shotsHit = 0;

    // The share of bullets that struck, 0 with none fired.
    float accuracy() const;
    // The share of the level's enemy destroyed: aircraft, or ground targets with soldiers.
    float destroyed() const;
    int points() const;
    int stars() const;

    // The score of the level the scene's controller runs, as it stands; nothing (a zero
    // score) for a scene that is not a level.
    static LevelScore ofScene(bool won);
};

}  // namespace gs
