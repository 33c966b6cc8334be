#include "enemies/EnemyMissile.h"

#include "combat/PlayerPlane.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tween.h"
#include "services/SoundManager.h"

#include <algorithm>

namespace gs {

namespace {

// The sink after launch takes this long, and the lock-on waits this much beyond idleTime.
constexpr float sinkTime = 1;

}  // namespace

void EnemyMissile::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("idleTime", idleTime);
    v.field("idleHeightOffset", idleHeightOffset);
    v.field("moveSpeed", moveSpeed);
    v.field("aimTime", aimTime);
}

void EnemyMissile::onCreate() {
    rb = gameObject().getComponent<Rigidbody>();
    FireRaycastTarget* own = gameObject().getComponentInChildren<FireRaycastTarget>();
    if (!own) {
        log::error("EnemyMissile '{}' has no aim target and cannot be shot down",
                   gameObject().name());
        return;
    }
    fireRaycastTarget = own;
    own->onDead.add(this, &EnemyMissile::onKilled);
}

void EnemyMissile::onStart() {
    // Nothing changes the velocity again until the lock-on: the missile coasts.
    if (Rigidbody* body = rb.get())
        body->setVelocity(transform().forward() * startSpeed);
    startRoutine(*this, lockTarget());
}

Routine EnemyMissile::lockTarget() {
    tweenHeight(transform(), transform().position().y - idleHeightOffset, sinkTime).setOwner(*this);
    co_await seconds(idleTime + sinkTime);
    GameObject* chased = target.get();
    // With nothing to chase the missile flies on as it coasts.
    if (!chased)
        co_return;

    GameObject* look = service<World>().createObject(gameObject().name() + "-LookAt");
    missileLookAt = look;
    Vec3 position = transform().position();
    Vec3 lookObjInitPos =
        position + transform().forward() * distance(position, chased->transform().position());
    look->transform().setPosition(lookObjInitPos);
    tweenValue(*this, 0, 1, aimTime, [this, lookObjInitPos](float x) {
        GameObject* point = missileLookAt.get();
        GameObject* aim = target.get();
        if (!point || !aim)
            return;
        point->transform().setPosition(
            lerp(lookObjInitPos, aim->transform().position(), std::clamp(x, 0.0f, 1.0f)));
    }).onComplete([this] {
        GameObject* point = missileLookAt.get();
        GameObject* aim = target.get();
        if (point && aim)
            point->transform().setParent(&aim->transform(), true);
    });
}

void EnemyMissile::onPhysicsStep() {
    GameObject* look = missileLookAt.get();
    if (!look)
        return;
    transform().lookAt(look->transform().position(), transform().up());
    if (Rigidbody* body = rb.get())
        body->setVelocity(transform().forward() * moveSpeed);
}

void EnemyMissile::onKilled(FireRaycastTarget&) {
    kill();
}

void EnemyMissile::kill() {
    // A second report in the same frame (two bullets on the aim target, or a bullet and the
    // player's aircraft) finds the missile already on its way out.
    if (killed)
        return;
    killed = true;
    World& world = service<World>();
    if (GameObject* look = missileLookAt.get(); look && !look->isDestroyed())
        world.destroy(*look);
    world.destroy(gameObject());
    SoundManager::Instance().playSound(SoundManager::Sound::missileExplod);
}

void EnemyMissile::onTriggerEnter(Collider& other) {
    auto* player = other.gameObject().getComponent<PlayerPlane>();
    if (!player)
        return;
    player->onAttacked(damage);
    player->showMissileHit();
    kill();
}

}  // namespace gs
