/*
 * Fires bursts from two guns at the player. onAimedPlayer starts the attack routine, which
 * alternates shoot and stopShoot; shoot starts one realShoot routine per gun, and each calls
 * genBullet once per interval. The two routine handles are the state that shoot and stopShoot
 * share: shoot fills them, and stopShoot needs them to end the burst.
 */
#include "enemies/FlyEnemyBullet.h"

#include "combat/Bullet.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/time/Time.h"
#include "platform/time/Timeline.h"
#include "services/SoundManager.h"

namespace gs {

void FlyEnemyBullet::fields(FieldVisitor& v) {
    FlyEnemy::fields(v);
    v.field("shootTime", shootTime);
    v.field("shootInterval", shootInterval);
    v.field("bulletSpeed", bulletSpeed);
    v.field("bulletDamage", bulletDamage);
    v.field("shootSpeed", shootSpeed);
    v.field("bulletTemplate", bulletTemplate);
    v.field("shootAnchorLeft", shootAnchorLeft);
    v.field("shootAnchorRight", shootAnchorRight);
    v.field("shootEffectAnchorLeft", shootEffectAnchorLeft);
    v.field("shootEffectAnchorRight", shootEffectAnchorRight);
    v.field("shootEffectTemplate", shootEffectTemplate);
}

void FlyEnemyBullet::onCreate() {
    FlyEnemy::onCreate();
    // The interval divides by it: zero would stop the guns after one shot, a negative value
    // would fire every frame.
    if (!(shootSpeed > 0)) {
        // The negated test also catches NaN, which a plain `shootSpeed <= 0` would let through.
        log::error("FlyEnemyBullet '{}': shootSpeed {} is not greater than 0, using 1",
                   gameObject().name(), shootSpeed);
        shootSpeed = 1;
    }
}

float FlyEnemyBullet::interval() const {
    // A shootSpeed of 2 halves the wait between shots of one gun, 0.5 doubles it.
    return PlayerPlane::shootBaseTime / shootSpeed;
}

void FlyEnemyBullet::onAimedPlayer() {
    startRoutine(*this, attack());
}

Routine FlyEnemyBullet::attack() {
    // Status is read once per cycle. With the defaults a cycle lasts 4 s: 1 s of fire, then a 3 s
    // pause.
    while (status != status_dead) {
        shoot();
        co_await seconds(shootTime);
        stopShoot();
        co_await seconds(shootInterval);
    }
}

void FlyEnemyBullet::shoot() {
    shootLeft = startRoutine(*this, realShoot(shootAnchorLeft, shootEffectAnchorLeft, 0));
    // Half an interval of delay makes the guns alternate: at an interval of 0.2 s the left fires
    // at 0, 0.2, 0.4 and the right at 0.1, 0.3, 0.5.
    shootRight =
        startRoutine(*this, realShoot(shootAnchorRight, shootEffectAnchorRight, interval() * 0.5f));
}

void FlyEnemyBullet::stopShoot() {
    // realShoot loops without an exit of its own, so a burst goes on until its handles are stopped
    // here.
    shootLeft.stop();
    shootRight.stop();
    shootLeft = {};
    shootRight = {};
}

Routine FlyEnemyBullet::realShoot(Ref<GameObject> anchor, Ref<GameObject> effectAnchor,
                                  float delay) {
    // The left gun fires in the frame the burst begins, half an interval before the right.
    if (delay > 0)
        co_await seconds(delay);
    // Taken after the delay, so the right gun keeps its offset from the left.
    double last = Time::time();
    genBullet(anchor.get(), effectAnchor.get());
    for (;;) {
        co_await nextFrame();
        double now = Time::time();
        // The next interval counts from the frame that fired: a late frame does not catch up.
        if (isDue(now, last + interval())) {
            last = now;
            genBullet(anchor.get(), effectAnchor.get());
        }
    }
}

void FlyEnemyBullet::genBullet(GameObject* anchor, GameObject* effectAnchor) {
    PlayerPlane* player = playerPlane.get();
    // Skips this shot alone; realShoot keeps looping and tries again an interval later.
    if (!player || player->isRemoved() || !anchor || !bulletTemplate)
        return;
    World& world = service<World>();
    GameObject* shot =
        world.instantiate(bulletTemplate, anchor->transform().position(), Quat::identity());
    // No lead: the bullet flies at where the player is now.
    shot->transform().lookAt(player->transform().position(), Vec3::up());
    if (auto* bullet = shot->getComponent<Bullet>()) {
        bullet->speed = bulletSpeed;
        bullet->damage = bulletDamage;
    }
    SoundManager::Instance().playSound(SoundManager::Sound::enemyShoot);
    if (effectAnchor && shootEffectTemplate) {
        Transform& at = effectAnchor->transform();
        GameObject* flash =
            world.instantiate(shootEffectTemplate, at.position(), at.rotation(), &at);
        flash->transform().setLocalRotation(Quat::identity());
    }
}

}  // namespace gs
