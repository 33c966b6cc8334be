/*
 * Turns the remote "difficulty" array into rows and picks the row for a loop. Each parsed row
 * starts as a copy of a built-in one and is overwritten member by member, so a bad value costs
 * only that member. An unusable array gives an empty list, which forLoop answers with the built-in
 * rows.
 */
#include "services/LevelDifficulty.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace gs {

namespace {

void keepBuiltIn(size_t row, const char* name, const nlohmann::json& value, const char* expected) {
    log::error("remote config: difficulty row {} member '{}' is {}, not {}; it keeps its default",
               row, name, value.dump(), expected);
}

// Leaves `out` untouched unless the value passes, which is how the default survives. A missing or
// null member is skipped without a log.
void read(const nlohmann::json& row, size_t index, const char* name, int& out, int lowest,
          int highest) {
    auto it = row.find(name);
    if (it == row.end() || it->is_null())
        return;
    if (it->is_number() && std::isfinite(it->get<double>())) {
        const double v = it->get<double>();
        // Whole values written as reals pass: for inSky, 4.0 is stored as 4, while 4.5 and 11 are
        // logged. The range test must precede the cast, as converting a double that int cannot
        // hold is undefined.
        if (v == std::floor(v) && v >= lowest && v <= highest) {
            out = static_cast<int>(v);
            return;
        }
    }
    keepBuiltIn(index, name, *it,
                fmt::format("a whole number from {} to {}", lowest, highest).c_str());
}

void read(const nlohmann::json& row, size_t index, const char* name, float& out, float lowest,
          float highest) {
    auto it = row.find(name);
    if (it == row.end() || it->is_null())
        return;
    if (it->is_number() && std::isfinite(it->get<double>())) {
        const double v = it->get<double>();
        // Both bounds are inclusive, and the test is made on the double before it is narrowed.
        if (v >= lowest && v <= highest) {
            out = static_cast<float>(v);
            return;
        }
    }
    keepBuiltIn(index, name, *it, fmt::format("a number from {} to {}", lowest, highest).c_str());
}

}  // namespace

const std::vector<LevelDifficulty>& LevelDifficulty::defaults() {
    // enemies, in the sky, spacing, missile share, gunner share, speed, fire rate, damage,
    // ground targets. Tuned with scripts/difficulty-table.
    static const std::vector<LevelDifficulty> rows{
        {10, 2, 4.5f, 0.2f, 0.3f, 0.9f, 0.8f, 0.8f, 5},
        {12, 3, 4.2f, 0.25f, 0.35f, 1.0f, 1.0f, 1.0f, 7},
        {14, 3, 4.0f, 0.3f, 0.4f, 1.1f, 1.2f, 1.2f, 8},
        {16, 4, 3.6f, 0.3f, 0.45f, 1.2f, 1.4f, 1.4f, 10},
        {18, 4, 3.3f, 0.35f, 0.5f, 1.3f, 1.8f, 1.8f, 60},
    };
    // The table is built on the first call and lives until exit, so references to it stay valid.
    return rows;
}

std::vector<LevelDifficulty> LevelDifficulty::rowsFromJson(const nlohmann::json& json) {
    if (!json.is_array() || json.empty()) {
        log::error(
            "remote config: member 'difficulty' is {}, not an array of rows; it keeps its "
            "default",
            json.dump());
        return {};
    }
    const std::vector<LevelDifficulty>& builtIn = defaults();
    std::vector<LevelDifficulty> rows;
    for (size_t i = 0; i < json.size(); ++i) {
        // Rows past the built-in table start from its last row: with five built-in rows, i = 5
        // copies index 4.
        LevelDifficulty row = builtIn[std::min(i, builtIn.size() - 1)];
        const nlohmann::json& r = json[i];
        if (!r.is_object()) {
            log::error(
                "remote config: difficulty row {} is {}, not an object; it keeps its "
                "default",
                i, r.dump());
            // The row is still added, since its position is the loop it serves; dropping it would
            // shift the later rows one loop earlier.
            rows.push_back(row);
            continue;
        }
        read(r, i, "enemies", row.enemies, 1, 60);
        read(r, i, "inSky", row.inSky, 1, 10);
        // The type of the member picks the overload, so these whole bounds become floats and
        // fractions are accepted.
        read(r, i, "spacing", row.spacing, 0, 60);
        read(r, i, "missileShare", row.missileShare, 0, 1);
        read(r, i, "gunnerShare", row.gunnerShare, 0, 1);
        read(r, i, "speed", row.speed, 0.25f, 4);
        read(r, i, "fireRate", row.fireRate, 0.25f, 4);
        read(r, i, "damage", row.damage, 0, 10);
        read(r, i, "groundTargets", row.groundTargets, 1, 1000);
        rows.push_back(row);
    }
    return rows;
}

const LevelDifficulty& LevelDifficulty::forLoop(const std::vector<LevelDifficulty>& rows,
                                                int loop) {
    const std::vector<LevelDifficulty>& from = rows.empty() ? defaults() : rows;
    // Five rows turn loop 7 into index 4 and a negative loop into 0. The result refers into `rows`
    // unless that is empty, so the caller's vector must outlive it.
    return from[static_cast<size_t>(std::clamp(loop, 0, static_cast<int>(from.size()) - 1))];
}

}  // namespace gs
