#pragma once

// How hard one loop of the level order plays. Row 0 serves the first pass through the order,
// row 1 the second, and the last row every pass after it, so the game grows harder for a few
// loops and then holds. The rows are part of the remote configuration record ("difficulty",
// an array of objects with the members below), so they can be tuned without a release; a
// member a row leaves out keeps the value of the built-in row for that loop.
//
// Air levels take their schedule and their enemies' strength from the row; ground levels take
// how many of the scene's targets stand.

#include <nlohmann/json.hpp>

#include <vector>

namespace gs {

struct LevelDifficulty {
    // Enemy aircraft an air level sends, and the most of them in the fight at once.
    int enemies = 12;
    int inSky = 3;
    // Seconds between two aircraft on the dispatcher's clock, which runs only while the sky
    // has room.
    float spacing = 4.2f;
    // Share of those aircraft that carry a missile, and of the rest that carry guns; the
    // others only fly at the player.
    float missileShare = 0.25f;
    float gunnerShare = 0.35f;
    // Times the templates' values: the enemy aircraft's flying speed, how fast gunners fire
    // and how soon carriers launch, and the damage of enemy bullets and missiles.
    float speed = 1;
    float fireRate = 1;
    float damage = 1;
    // The most of a ground level's targets that stand: the first ones the scene lists; the
    // others are put away.
    int groundTargets = 60;

    bool operator==(const LevelDifficulty&) const = default;

    // The built-in rows, one a loop.
    static const std::vector<LevelDifficulty>& defaults();
    // The rows of a "difficulty" member. A row that is not an object, or a member of the
    // wrong type or outside its range, is logged and keeps the built-in value; a list that is
    // not an array of rows is logged and gives nothing (the built-in rows then serve).
    static std::vector<LevelDifficulty> rowsFromJson(const nlohmann::json& json);
    // The row that serves `loop` (0 for the first pass through the level order).
    static const LevelDifficulty& forLoop(const std::vector<LevelDifficulty>& rows, int loop);
};

}  // namespace gs
