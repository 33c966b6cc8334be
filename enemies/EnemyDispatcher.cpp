/*
 * Works as one coroutine over two shared lists: config holds the aircraft still to send, allEnemy
 * those in the fight. dispatchPlane advances a clock and hands due entries to genPlane, which
 * places a copy of the template, strengthens it and subscribes to its onDead. That event leads to
 * onEnemyDead, which tallies the loss, frees the place under the cap and tests for the win. Call
 * tune before dispatching begins, since its factors reach only aircraft created afterwards.
 */
#include "enemies/EnemyDispatcher.h"

#include "enemies/FlyEnemyBullet.h"
#include "enemies/FlyEnemyMissile.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/data/Templates.h"
#include "platform/time/Time.h"
#include "services/Util.h"

#include <algorithm>
#include <cmath>

namespace gs {

namespace {

// The yaw that turns a new aircraft to face the world's -Z direction.
constexpr float spawnYaw = 180;

bool isAircraftType(EnemyDispatcher::EnemyPlaneType type) {
    using T = EnemyDispatcher::EnemyPlaneType;
    return type == T::MISSILE || type == T::ENGINE || type == T::BULLET;
}

}  // namespace

std::span<const EnumName> enumNames(EnemyDispatcher::EnemyPlaneType) {
    using T = EnemyDispatcher::EnemyPlaneType;
    // Static, so the returned span stays valid after the call; the argument only selects this
    // overload.
    static constexpr EnumName names[] = {
        {"MISSILE", static_cast<int>(T::MISSILE)},
        {"ENGINE", static_cast<int>(T::ENGINE)},
        {"BULLET", static_cast<int>(T::BULLET)},
    };
    return names;
}

std::string_view EnemyDispatcher::planeTypeName(EnemyPlaneType type) {
    for (const EnumName& n : enumNames(type))
        if (n.value == static_cast<int>(type))
            return n.name;
    return "NONE";
}

std::optional<std::string> EnemyDispatcher::templatePath(EnemyPlaneType type) {
    // Rejecting other values first keeps planeTypeName's "NONE" fallback out of a resource path.
    if (!isAircraftType(type))
        return std::nullopt;
    return std::string(templatePrefix) + std::string(planeTypeName(type));
}

void EnemyDispatcher::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("playerPlane", playerPlane);
    v.field("maxDis", maxDis);
    v.field("minDis", minDis);
    v.field("rotateZ", rotateZ);
    v.field("rotateY", rotateY);
    v.field("randomRadius", randomRadius);
    v.field("maxPlaneCount", maxPlaneCount);
    v.field("config", config);
}

std::optional<std::string> EnemyDispatcher::validate() const {
    // Scene files cannot name NONE, but an entry that leaves its type out keeps it.
    for (size_t i = 0; i < config.size(); ++i)
        if (!isAircraftType(config[i].type))
            return fmt::format("schedule entry {} (time {}) has no aircraft type", i,
                               config[i].time);
    return std::nullopt;
}

void EnemyDispatcher::onCreate() {
    // Schedules built by code never went through the loader's check.
    if (auto err = validate()) {
        log::error("EnemyDispatcher '{}': {}; the dispatcher sends nothing", gameObject().name(),
                   *err);
        valid = false;
    }
}

void EnemyDispatcher::onStart() {
    if (valid)
        startRoutine(*this, dispatchPlane());
}

void EnemyDispatcher::tune(const LevelDifficulty& row) {
    config = scheduleFor(row);
    maxPlaneCount = row.inSky;
    speedFactor = row.speed;
    fireRateFactor = row.fireRate;
    damageFactor = row.damage;
}

std::vector<EnemyDispatcher::EnemyPlaneConfig> EnemyDispatcher::scheduleFor(
    const LevelDifficulty& row) {
    // Slot i of a share s is taken when the running count of s crosses a whole number there,
    // which spreads the slots evenly and leaves the first ones free.
    auto takes = [](int i, float share) {
        // With a share of 0.25, slot 3 is taken because floor(1.0) exceeds floor(0.75), while
        // slots 0 to 2 stay free.
        return std::floor((i + 1) * double{share}) > std::floor(i * double{share});
    };
    std::vector<EnemyPlaneConfig> schedule;
    int unarmed = 0;
    for (int i = 0; i < row.enemies; ++i) {
        EnemyPlaneType type = EnemyPlaneType::MISSILE;
        // gunnerShare applies only to slots without a missile carrier, hence the separate counter.
        // Eight enemies with missileShare 0.25 and gunnerShare 0.5 get carriers in slots 3 and 7,
        // gunners in 1, 4 and 6, and plain aircraft in 0, 2 and 5.
        if (!takes(i, row.missileShare))
            type =
                takes(unarmed++, row.gunnerShare) ? EnemyPlaneType::BULLET : EnemyPlaneType::ENGINE;
        schedule.push_back({type, static_cast<float>(i * double{row.spacing})});
    }
    return schedule;
}

void EnemyDispatcher::strengthen(FlyEnemy& enemy) const {
    enemy.flySpeed *= speedFactor;
    if (auto* gunner = dynamic_cast<FlyEnemyBullet*>(&enemy)) {
        gunner->shootSpeed *= fireRateFactor;
        gunner->bulletDamage *= damageFactor;
    } else if (auto* carrier = dynamic_cast<FlyEnemyMissile*>(&enemy)) {
        // This is a time, not a rate, so it is divided: a fireRateFactor of 2 halves it. The
        // factor must not be zero.
        carrier->missileShootTime /= fireRateFactor;
        carrier->missileDamage *= damageFactor;
    }
}

Routine EnemyDispatcher::dispatchPlane() {
    while (!canStart)
        co_await nextFrame();
    co_await seconds(startDelay);
    double timeUse = 0;
    while (!config.empty()) {
        // The clamp keeps a negative cap from turning into a huge unsigned number; a cap of 0 or
        // less sends nothing and holds the clock.
        if (allEnemy.size() < static_cast<size_t>(std::max(maxPlaneCount, 0))) {
            // Every entry due in this frame goes, even past the cap; the last one first.
            for (size_t i = config.size(); i-- > 0;) {
                if (timeUse >= config[i].time) {
                    // Consumed whether or not an aircraft came of it.
                    genPlane(config[i].type);
                    // Walking from the back lets this erase leave the positions of the entries
                    // still to be visited unchanged.
                    config.erase(config.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            // Advanced after the check, so an entry at time 0 goes in the first pass. If the sky
            // stays full for 4 seconds, later entries slip by 4 seconds.
            timeUse += Time::deltaTime();
        }
        co_await nextFrame();
    }
}

FlyEnemy* EnemyDispatcher::genPlane(EnemyPlaneType planeType) {
    PlayerPlane* player = playerPlane.get();
    if (!player || player->isRemoved() || player->isDead)
        return nullptr;
    std::optional<std::string> path = templatePath(planeType);
    if (!path) {
        log::error("EnemyDispatcher '{}': no aircraft template for type {}", gameObject().name(),
                   static_cast<int>(planeType));
        return nullptr;
    }

    const Transform& flight = player->transform();
    float r = Random::range(-1.0f, 1.0f);
    // Along the player's facing axis as it would be without its steering yaw, flattened.
    float yaw = Util::CheckAngle(flight.localEulerAngles().y);
    Vec3 facing = flight.forward();
    facing.y = 0;
    Vec3 direction = Quat::euler(0, -yaw, 0) * facing;
    float d = Random::range(minDis, maxDis);

    Template aircraft = Templates::load(*path);
    if (!aircraft)
        return nullptr;
    // A point on the upper half circle of radius randomRadius: r = 0.6 with radius 20 gives (12,
    // 16, 0). The max guards the root against a negative value.
    Vec3 spread = Vec3{r, std::sqrt(std::max(0.0f, 1 - r * r)), 0} * randomRadius;
    Vec3 position = flight.position() + direction * d + spread;
    float heading = spawnYaw + Random::range(-rotateY, rotateY);
    float roll = Random::range(-rotateZ, rotateZ);
    GameObject* copy =
        service<World>().instantiate(aircraft, position, Quat::euler(0, heading, roll));
    auto* enemy = copy->getComponent<FlyEnemy>();
    if (!enemy) {
        log::error("EnemyDispatcher: template '{}' has no FlyEnemy", *path);
        service<World>().destroy(*copy);
        return nullptr;
    }
    // FlyEnemy::onStart measures the distance to its look point from this reference, so it has to
    // be set before that runs.
    enemy->playerPlane = player;
    strengthen(*enemy);
    enemy->onDead.add(this, &EnemyDispatcher::onEnemyDead);
    allEnemy.emplace_back(enemy);
    ++counted.sent;
    return enemy;
}

void EnemyDispatcher::onEnemyDead(FlyEnemy& enemy) {
    // An aircraft that flies away also reports onDead, but with another status, so only those shot
    // down are tallied. The membership test keeps one already removed from counting twice.
    if (enemy.currentStatus() == FlyEnemy::status_dead &&
        std::any_of(allEnemy.begin(), allEnemy.end(),
                    [&](const Ref<FlyEnemy>& e) { return e.get() == &enemy; })) {
        if (dynamic_cast<FlyEnemyBullet*>(&enemy))
            ++counted.gunners;
        else if (dynamic_cast<FlyEnemyMissile*>(&enemy))
            ++counted.carriers;
        else
            ++counted.planes;
    }
    std::erase_if(allEnemy, [&](const Ref<FlyEnemy>& e) { return e.get() == &enemy; });
    // Tested after the removal, so the last aircraft counts as gone; entries still in config hold
    // the win back even when the sky is empty.
    if (isWin() && onComplete.hasListeners())
        onComplete.invoke();
}

bool EnemyDispatcher::isWin() const {
    return config.empty() && allEnemy.empty();
}

}  // namespace gs
