#include "enemies/FlyEnemy.h"

#include "enemies/ShedWing.h"
#include "platform/core/Context.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ConstantForce.h"
#include "platform/time/Time.h"
#include "platform/time/Timeline.h"
#include "platform/time/Timer.h"
#include "services/SoundManager.h"

#include <algorithm>

namespace gs {

namespace {

// The random roll of one weave, either way.
constexpr float weaveRoll = 30;
// How far a weave may carry the look point from the aircraft's offset.
constexpr float weaveRadius = 50;
constexpr int weaveCount = 3;
// How far the offset may lie from the player.
constexpr float offsetRadius = 50;
// The look point of the break-away: beside the offset by up to this much, and higher.
constexpr float flyAwaySpread = 10;
constexpr float flyAwayRise = 6;
// Where the look point of a shot-down aircraft sinks to, and how long it takes.
constexpr float diveHeight = -10;
constexpr float diveTime = 4;
constexpr float dropTime = 1.5f;
constexpr float slowdownSpeedTime = 1;
// The wing's send-off.
constexpr float wingDelay = 0.05f;
constexpr float wingLift = 5;
constexpr float wingSpin = 5;
constexpr float wingSpeedFactor = 1.2f;
constexpr float wingBlast = 600;
constexpr float wingBlastRadius = 100;

}  // namespace

void FlyEnemy::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("jiyi", jiyi);
    v.field("boomEffectTemplate", boomEffectTemplate);
    v.field("turnArroundTime", turnArroundTime);
    v.field("flySpeed", flySpeed);
    v.field("slowdownDis", slowdownDis);
    v.field("slowdownTime", slowdownTime);
    v.field("dropSpeedFactor", dropSpeedFactor);
}

void FlyEnemy::onCreate() {
    rb = gameObject().getComponent<Rigidbody>();
}

bool FlyEnemy::playerAlive() const {
    // A crash takes the behaviour off the player's aircraft; from then on there is no player.
    PlayerPlane* player = playerPlane.get();
    return player && !player->isRemoved() && !player->isDead;
}

void FlyEnemy::onStart() {
    Vec2 onCircle = Random::insideUnitCircle() * offsetRadius;
    offset = {onCircle.x, onCircle.y, 0};

    std::vector<Ref<FireRaycastTarget>> collected;
    for (FireRaycastTarget* target : gameObject().getComponentsInChildren<FireRaycastTarget>()) {
        // A zone on the aircraft's own object would switch the whole aircraft off with it.
        if (&target->gameObject() == &gameObject() || !target->enabled())
            continue;
        collected.emplace_back(target);
    }
    for (const Ref<FireRaycastTarget>& target : collected) {
        target->gameObject().setActive(false);
        target->onDead.add(this, &FlyEnemy::onFireRaycastTargetDestory);
        allFireRaycastTargets.push_back(target);
    }

    transform().setLocalScale(Vec3::zero());
    tweenScale(transform(), Vec3::one(), growTime).setOwner(*this).onComplete([collected] {
        for (const Ref<FireRaycastTarget>& target : collected) {
            if (FireRaycastTarget* t = target.get()) {
                t->gameObject().setActive(true);
                t->updateColor(false);
            }
        }
    });

    GameObject* look = service<World>().createObject(gameObject().name() + "-look");
    lookObj = look;
    Vec3 position = transform().position();
    PlayerPlane* player = playerPlane.get();
    float reach = player ? distance(position, player->transform().position()) : 0;
    look->transform().setPosition(position + transform().forward() * reach);
    startInitialTurn();
}

void FlyEnemy::startInitialTurn() {
    Vec3 lookObjInitPos = lookObj->transform().position();
    tweener =
        tweenValue(*this, 0, 1, turnArroundTime, [this, lookObjInitPos](float x) {
            GameObject* look = lookObj.get();
            if (!playerAlive() || !look)
                return;
            // The end point is read at every update, so the turn follows the moving player.
            Vec3 aim = playerPlane->transform().position() + offset;
            look->transform().setPosition(lerp(lookObjInitPos, aim, std::clamp(x, 0.0f, 1.0f)));
        }).onComplete([this] {
            GameObject* look = lookObj.get();
            if (!playerAlive() || !look)
                return;
            look->transform().setParent(&playerPlane->transform(), true);
            tweener = {};
            onAimedPlayer();
        });
}

void FlyEnemy::onPhysicsStep() {
    if (!playerAlive())
        return;
    switch (status) {
        case status_come:
            faceLookPoint();
            tempSpeed = flySpeed;
            if (distance(transform().position(), playerPlane->transform().position()) <=
                slowdownDis) {
                status = status_slowdown;
                _slowdownTime = Time::time();
                tweenValue(*this, flySpeed, playerPlane->flySpeed, slowdownSpeedTime,
                           [this](float speed) { tempSpeed = speed; });
                randomFlyRoutine = startRoutine(*this, randomFly());
            }
            break;
        case status_slowdown:
            if (isDue(Time::time(), _slowdownTime + slowdownTime))
                status = status_flyAway;
            break;
        case status_flyAway:
            breakAway();
            break;
        case status_done:
            break;
        case status_dead:
            faceLookPoint();
            break;
    }
    if (Rigidbody* body = rb.get())
        body->setVelocity(transform().forward() * tempSpeed);
}

void FlyEnemy::breakAway() {
    // The weave normally ends together with the slowdown; a last weave move still running
    // would shift the look point by its player-relative values once it sits at the scene
    // root, so whatever is left of the weave ends here.
    randomFlyRoutine.stop();
    randomFlyRoutine = {};
    tweener.kill();
    tweener = {};
    if (GameObject* look = lookObj.get()) {
        Transform& point = look->transform();
        point.setLocalPosition({offset.x + Random::range(-flyAwaySpread, flyAwaySpread),
                                offset.y + flyAwayRise, offset.z});
        point.setParent(nullptr, true);
        tweenLookAt(transform(), point.position(), lookTurnTime, transform().up()).setOwner(*this);
    }
    status = status_done;
    tempSpeed = 2 * flySpeed;
    delayedCall(*this, flyAwayTime, [this] { disMiss(); });
}

void FlyEnemy::faceLookPoint() {
    if (GameObject* look = lookObj.get())
        transform().lookAt(look->transform().position(), transform().up());
}

Routine FlyEnemy::randomFly() {
    if (tweener.isPlaying()) {
        // Close before the initial turn was over: the rest of the turn, and with it
        // onAimedPlayer, is skipped.
        tweener.kill();
        if (GameObject* look = lookObj.get()) {
            look->transform().setParent(&playerPlane->transform(), true);
            look->transform().setLocalPosition(offset);
        }
        tweener = {};
    }
    if (GameObject* look = lookObj.get())
        tweenLookAt(transform(), look->transform().position(), lookTurnTime, transform().up())
            .setOwner(*this);
    co_await seconds(lookTurnTime);

    const int count = weaveCount;
    const float time = (slowdownTime - lookTurnTime) / count;
    for (int i = 0; i < count; ++i) {
        Vec3 angles = transform().localEulerAngles();
        tweenLocalRotation(transform(), {angles.x, angles.y, Random::range(-weaveRoll, weaveRoll)},
                           time)
            .setOwner(*this);
        if (GameObject* look = lookObj.get()) {
            Vec3 to = offset + Random::insideUnitSphere() * weaveRadius;
            // Facing the look point with the current up keeps the roll the rotation gives.
            tweener = tweenLocalMove(look->transform(), to, time).setOwner(*this).onUpdate([this] {
                faceLookPoint();
            });
        }
        co_await seconds(time);
    }
}

void FlyEnemy::destroyLookPoint() {
    if (GameObject* look = lookObj.get(); look && !look->isDestroyed())
        service<World>().destroy(*look);
}

void FlyEnemy::disMiss() {
    destroyLookPoint();
    // A shot-down aircraft reported its loss when it died.
    if (status != status_dead)
        onDead.invoke(*this);
    service<World>().destroy(gameObject());
}

void FlyEnemy::onFireRaycastTargetDestory(FireRaycastTarget& target) {
    auto it = std::find_if(allFireRaycastTargets.begin(), allFireRaycastTargets.end(),
                           [&](const Ref<FireRaycastTarget>& t) { return t.get() == &target; });
    if (it == allFireRaycastTargets.end())
        return;
    allFireRaycastTargets.erase(it);
    if (allFireRaycastTargets.empty())
        onDie();
}

void FlyEnemy::onDie() {
    status = status_dead;
    onDead.invoke(*this);
    tweener.kill();
    tweener = {};
    randomFlyRoutine.stop();
    randomFlyRoutine = {};

    World& world = service<World>();
    Vec3 position = transform().position();
    if (GameObject* look = lookObj.get()) {
        // The dead aircraft faces its look point at every step, so sinking it noses the
        // aircraft over into a dive.
        look->transform().setParent(nullptr, true);
        tweenHeight(look->transform(), diveHeight, diveTime).setOwner(*this);
    }
    if (boomEffectTemplate)
        world.instantiate(boomEffectTemplate, position, Quat::identity());
    SoundManager::Instance().playSound(SoundManager::Sound::enemyExplod);
    tweenValue(*this, flySpeed, flySpeed * dropSpeedFactor, dropTime,
               [this](float speed) { tempSpeed = speed; });
    if (jiyi)
        startRoutine(*this, breakJiyi());
}

Routine FlyEnemy::breakJiyi() {
    Ref<GameObject> wing = jiyi;
    if (!wing)
        co_return;
    wing->transform().setParent(nullptr, true);
    Ref<Rigidbody> jiyiRb = wing->addComponent<Rigidbody>();
    wing->addComponent<ShedWing>();
    co_await seconds(wingDelay);
    if (!wing)
        co_return;
    if (auto* force = wing->addComponent<ConstantForce>()) {
        force->force = Vec3::up() * wingLift;
        force->torque = Random::onUnitSphere() * wingSpin;
    }
    if (Rigidbody* body = jiyiRb.get()) {
        body->setVelocity(transform().forward() * tempSpeed * wingSpeedFactor);
        body->addExplosionForce(wingBlast, transform().position(), wingBlastRadius);
    }
}

void FlyEnemy::onCollisionEnter(Collision&) {
    if (status != status_dead)
        return;
    destroyLookPoint();
    service<World>().destroy(gameObject());
}

}  // namespace gs
