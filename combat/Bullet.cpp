#include "combat/Bullet.h"

#include "combat/FireRaycastTarget.h"
#include "combat/PlayerPlane.h"
#include "combat/TagLayers.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

namespace gs {

void Bullet::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("speed", speed);
    v.field("damage", damage);
    v.field("hitEffectTemplate", hitEffectTemplate);
    v.field("correctTime", correctTime);
}

void Bullet::onCreate() {
    isEnemy = gameObject().layer() == Layers::nameToLayer(TagLayers::layerEnemyBullet);
    probeMask = Layers::mask({TagLayers::layerEnemyHit});
    rb = gameObject().getComponent<Rigidbody>();
    service<World>().destroy(gameObject(), lifeTime);
}

void Bullet::onStart() {
    if (Rigidbody* body = rb.get())
        body->setVelocity(transform().forward() * speed);
    if (!isEnemy)
        startCorrection();
}

void Bullet::startCorrection() {
    Camera* camera = Camera::main();
    if (!camera)
        return;
    Vec3 view = camera->transform().forward();
    // With the view along (0, 0, 1) and toCamera (-2, 1, -5), the dot product is -5 and the
    // correction (-2, 1, 0): the part along the view drops out, so the slide neither speeds nor
    // slows the flight. This relies on view having length 1.
    Vec3 toCamera = camera->transform().position() - transform().position();
    // The shortest way from the bullet onto the line of sight through the screen centre.
    Vec3 correction = toCamera - view * dot(toCamera, view);
    float applied = 0;
    // Only the change since the last call is added, because the velocity moves the bullet
    // meanwhile: x at 0.25 and then 0.6 adds 0.25 and 0.35 of the correction.
    tweenValue(*this, 0, 1, correctTime, [this, correction, applied](float x) mutable {
        transform().translate(correction * (x - applied));
        applied = x;
    });
}

void Bullet::onUpdate() {
    PhysicsWorld* physics = findService<PhysicsWorld>();
    if (!physics)
        return;
    // The probe looks as far as the bullet can fly before the next frame's probe, so whatever
    // it strikes in the meantime was seen first; a ray that reached further would only find
    // zones a later probe sees again, and on a crowded sky an unlimited ray crosses the bounds
    // of nearly everything there is.
    RayProbe probe =
        physics->probe(transform().position(), transform().forward(), probeReach(), probeMask);
    if (probe.missed())
        return;
    if (probeCount == kProbes)
        settleProbes();
    probes[probeCount++] = probe;
}

float Bullet::probeReach() const {
    // A frame moves game time by at most the longest frame at this time scale, and its
    // physics steps by one step more than that (the time left over from the frame before).
    const double scale = std::max(1.0f, Time::timeScale());
    const double frame = Clock::kMaxDeltaTime * scale + Clock::kFixedDeltaTime;
    return static_cast<float>(std::fabs(speed) * frame) + kReachPad;
}

void Bullet::settleProbes() {
    for (size_t i = probeCount; i-- > 0;) {
        if (auto point = probes[i].hitPoint()) {
            lastHitPos = *point;
            probeStruck = true;
            break;
        }
    }
    probeCount = 0;
}

void Bullet::onTriggerEnter(Collider& other) {
    double now = Time::time();
    if (spent && now != spentAt)
        return;
    spent = true;
    spentAt = now;
    GameObject& touched = other.gameObject();
    if (isEnemy) {
        if (auto* plane = touched.getComponent<PlayerPlane>())
            plane->onAttacked(damage);
    } else if (touched.layer() == Layers::nameToLayer(TagLayers::layerEnemyHit)) {
        hitZone(touched);
    }
    // Reached by contacts that dealt no damage too, so whatever trigger the bullet touches uses it
    // up.
    service<World>().destroy(gameObject());
}

void Bullet::hitZone(GameObject& zone) {
    if (PlayerPlane* plane = shooter.get())
        ++plane->shotsHit;
    if (auto* target = zone.getComponentInParent<FireRaycastTarget>())
        target->onAttacked(damage);
    if (!hitEffectTemplate)
        return;
    settleProbes();
    // A bullet whose probe never saw the zone it touched shows its impact where it is.
    Vec3 at = probeStruck ? lastHitPos : transform().position();
    service<World>().instantiate(hitEffectTemplate, at, Quat::identity());
}

}  // namespace gs
