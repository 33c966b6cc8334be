#pragma once

#include "combat/PlayerPlane.h"
#include "enemies/FlyEnemy.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"
#include "services/LevelDifficulty.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

// The enemy side of an air-combat level. Once the tap-to-start gate sets `canStart`, it works
// through its spawn schedule, creating each aircraft from its template along the player's
// line of flight while fewer than `maxPlaneCount` are in the fight, and reports the level won
// through `onComplete` when the schedule is used up and the last aircraft has left.
//
// An air level's controller tunes it to the level's difficulty before anything starts: the
// schedule and the cap then come from the difficulty row, and every aircraft it sends has
// the row's speed, fire rate and damage over its template's.
class EnemyDispatcher final : public Behaviour {
    GS_COMPONENT(EnemyDispatcher)
public:
    enum class EnemyPlaneType : int {
        // No template: never valid in a schedule.
        NONE = 0,
        MISSILE = 1,
        ENGINE = 2,
        BULLET = 3,
    };

    struct EnemyPlaneConfig {
        EnemyPlaneType type = EnemyPlaneType::NONE;
        // Seconds on the dispatch clock, which runs only while the sky has room.
        float time = 0;

        void fields(FieldVisitor& v) {
            v.field("type", type);
            v.field("time", time);
        }
    };

    // Prefix of the aircraft templates' resource paths; the type's name completes it.
    static constexpr std::string_view templatePrefix = "EnemyPlane/FlyEnemy";
    // The wait between the gate opening and the first dispatch.
    static constexpr float startDelay = 1;

    // "MISSILE"; "NONE" for NONE and for values outside the enumeration.
    static std::string_view planeTypeName(EnemyPlaneType type);
    // "EnemyPlane/FlyEnemyMISSILE"; nothing for NONE and values outside the enumeration.
    static std::optional<std::string> templatePath(EnemyPlaneType type);

    EnemyDispatcher() = default;
    EnemyDispatcher(const EnemyDispatcher&) = default;

    Ref<PlayerPlane> playerPlane;
    float maxDis = 160;
    float minDis = 60;
    float rotateZ = 30;
    float rotateY = 60;
    float randomRadius = 20;
    int maxPlaneCount = 3;
    // Entries leave the schedule as they come due.
    std::vector<EnemyPlaneConfig> config;
    // The level is won.
    Event<> onComplete;
    // Opened by the tap-to-start gate; not scene data.
    bool canStart = false;

    void fields(FieldVisitor& v) override;
    std::optional<std::string> validate() const override;
    void onCreate() override;
    void onStart() override;

    // Replaces the schedule and the cap with the row's, and tunes the aircraft sent from now on.
    void tune(const LevelDifficulty& row);
    // The schedule a difficulty row gives: `enemies` aircraft `spacing` seconds apart, the
    // missile carriers and gunners spread evenly through it by their shares, the first ones
    // plain aircraft.
    static std::vector<EnemyPlaneConfig> scheduleFor(const LevelDifficulty& row);

    Routine dispatchPlane();
    // The new aircraft, or null when none was made.
    FlyEnemy* genPlane(EnemyPlaneType planeType);
    void onEnemyDead(FlyEnemy& enemy);
    bool isWin() const;

    std::span<const Ref<FlyEnemy>> enemiesInFight() const { return allEnemy; }

    // The aircraft sent so far, and those shot down (not flown away) by kind.
    struct Tally {
        int sent = 0;
        int planes = 0;
        int gunners = 0;
        int carriers = 0;

        int shotDown() const { return planes + gunners + carriers; }
    };
    const Tally& tally() const { return counted; }
    // False when the schedule held an entry without an aircraft type; such a dispatcher
    // sends nothing.
    bool scheduleValid() const { return valid; }

private:
    void strengthen(FlyEnemy& enemy) const;

    std::vector<Ref<FlyEnemy>> allEnemy;
    Tally counted;
    bool valid = true;
    // The tuned strength; the templates' own until `tune`.
    float speedFactor = 1;
    float fireRateFactor = 1;
    float damageFactor = 1;
};

// The names schedules may use; NONE is not one of them, so a file that names it fails to load.
std::span<const EnumName> enumNames(EnemyDispatcher::EnemyPlaneType);

}  // namespace gs
