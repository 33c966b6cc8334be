#include "combat/PlayerPlane.h"

#include "combat/Bullet.h"
#include "combat/CameraShaker.h"
#include "combat/TagLayers.h"
#include "platform/core/Context.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/time/Time.h"
#include "platform/time/Timeline.h"
#include "platform/tween/Tween.h"
#include "services/SoundManager.h"
#include "services/Util.h"
#include "ui/DialogController.h"

#include <algorithm>
#include <limits>

namespace gs {

namespace {

// Below the minimum gives the minimum, above the maximum the maximum.
float limit(float value, float min, float max) {
    if (value < min)
        value = min;
    if (value > max)
        value = max;
    return value;
}

}  // namespace

void PlayerPlane::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("maxRotateX", maxRotateX);
    v.field("minRotateX", minRotateX);
    v.field("maxRotateY", maxRotateY);
    v.field("minRotateY", minRotateY);
    v.field("rotateSpeed", rotateSpeed);
    v.field("flyDir", flyDir);
    v.field("flySpeed", flySpeed);
    v.field("destroyYSpeed", destroyYSpeed);
    v.field("hitEffect", hitEffect);
    v.field("missileHit", missileHit);
    v.field("sight", sight);
    v.field("sightNormal", sightNormal);
    v.field("sightAim", sightAim);
    v.field("sightAttack", sightAttack);
    v.field("shootAnchorLeft", shootAnchorLeft);
    v.field("shootAnchorRight", shootAnchorRight);
    v.field("bulletTemplate", bulletTemplate);
    v.field("shootEffectAnchorLeft", shootEffectAnchorLeft);
    v.field("shootEffectAnchorRight", shootEffectAnchorRight);
    v.field("shootEffectTemplate", shootEffectTemplate);
    v.field("bulletSpeed", bulletSpeed);
    v.field("bulletDamage", bulletDamage);
    v.field("shootSpeed", shootSpeed);
    v.field("HP", HP);
    v.field("animator", animator);
}

void PlayerPlane::onCreate() {
    currentHP = HP;
    rb = gameObject().getComponent<Rigidbody>();
    sightMask = Layers::mask({TagLayers::layerRaycastEnemy});
}

void PlayerPlane::onPointerDown() {
    if (isDead)
        return;
    inTouch = true;
    // Drags are measured from this point, so the first one does not jump by the distance from the
    // previous touch.
    lastTouchPos = Input::pointerPosition();
}

void PlayerPlane::onDrag() {
    if (isDead)
        return;
    Vec3 p = Input::pointerPosition();
    Vec3 angles = transform().localEulerAngles();
    float yaw = Util::CheckAngle(angles.y) + (p.x - lastTouchPos.x) * yawPerPixel();
    float pitch = Util::CheckAngle(angles.x) - (p.y - lastTouchPos.y) * pitchPerPixel();
    // The limits are signed, such as -30 to 20 for pitch, which is why both angles pass through
    // CheckAngle before being compared.
    pitch = limit(pitch, minRotateX, maxRotateX);
    yaw = limit(yaw, minRotateY, maxRotateY);
    transform().setLocalEulerAngles({pitch, yaw, angles.z});
    // Updated even when an angle was held at its limit, so excess travel is not stored up and a
    // drag back turns the aircraft at once.
    lastTouchPos = p;
}

float PlayerPlane::yawPerPixel() const {
    // Screen::dpi stands in 160 for a display that reports no density.
    return 100 * rotateSpeed * steerSensitivity / Screen::dpi();
}

float PlayerPlane::pitchPerPixel() const {
    return steerInvertY ? -yawPerPixel() : yawPerPixel();
}

void PlayerPlane::onPointerUp() {
    if (!isDead)
        inTouch = false;
}

void PlayerPlane::onPhysicsStep() {
    if (isDead)
        dive();
    else
        fly();
}

void PlayerPlane::fly() {
    Rigidbody* body = rb.get();
    if (!body)
        return;
    // Not renormalised: a pitched aircraft keeps its height and flies slower by the cosine.
    Vec3 v = transform().forward() * flyDir;
    v.y = 0;
    // At flySpeed 2 and 20 degrees of pitch the speed is 2 * cos 20, about 1.88.
    body->setVelocity(v * flySpeed);
}

void PlayerPlane::dive() {
    const auto step = static_cast<float>(Time::fixedDeltaTime());
    failedTime += step;
    Transform& t = transform();
    // With flyDir -1 the pull points up: destroyYSpeed 5 and a step of 0.02 give +0.1. Raising the
    // facing axis lowers the opposite direction, which is the one the aircraft flies in, so the
    // path bends down. With flyDir 1 the sign turns round and the result is the same.
    Vec3 pull = Vec3{0, -1, 0} * (flyDir * destroyYSpeed * step);
    t.lookAt(t.position() + t.forward() + pull, Vec3::up());
    // The camera's mount keeps the facing the aircraft had when it was hit, so the death
    // camera looks down on the falling wreck instead of turning with the dive to the sky.
    if (Animator* mount = animator.get())
        mount->transform().setRotation(deathFacing);
    if (Rigidbody* body = rb.get())
        body->setVelocity(t.forward() * flyDir * flySpeed * (failedTime / 3 + 1));
}

void PlayerPlane::onUpdate() {
    if (!isDead)
        updateSight();
}

void PlayerPlane::updateSight() {
    FireRaycastTarget* target = nullptr;
    Camera* camera = Camera::main();
    PhysicsWorld* physics = findService<PhysicsWorld>();
    if (camera && physics) {
        // Taken every frame: a window resized or a phone turned mid-level moves the reticle to
        // the new centre, and the ray and the guns must follow it.
        screenCenter = {Screen::width() * 0.5f, Screen::height() * 0.5f, 0};
        Ray ray = camera->screenPointToRay(screenCenter);
        auto hit = physics->raycast(ray.origin, ray.direction,
                                    std::numeric_limits<float>::infinity(), sightMask);
        if (hit) {
            GameObject* struck = hit->gameObject.get();
            target = struck ? struck->getComponent<FireRaycastTarget>() : nullptr;
            // Scene data broke the layer's promise; the sight treats it as empty sky.
            if (!target && !warnedTargetless) {
                warnedTargetless = true;
                log::warn("sight ray hit '{}' on layer RaycastEnemy, which has no aim target",
                          struck ? struck->name() : std::string("?"));
            }
        }
    }
    if (target) {
        if (lastTarget.get() != target) {
            target->updateColor(true);
            if (FireRaycastTarget* previous = lastTarget.get())
                previous->updateColor(false);
            lastTarget = target;
        }
        if (inTouch)
            shoot();
        else
            stopShoot();
        showSight(inTouch ? sightAttack : sightAim);
        return;
    }
    if (FireRaycastTarget* previous = lastTarget.get())
        previous->updateColor(false);
    lastTarget = nullptr;
    stopShoot();
    showSight(sightNormal);
}

void PlayerPlane::showSight(const Asset<Sprite>& picture) {
    Image* image = sight.get();
    if (image && image->sprite() != picture.get())
        image->setSprite(picture);
}

void PlayerPlane::shoot() {
    if (inShoot)
        return;
    shootLeft = startRoutine(*this, realShoot(shootAnchorLeft, shootEffectAnchorLeft, 0));
    // The right gun starts half an interval late: 0.2 / 1 * 0.5 = 0.1 seconds at shootSpeed 1.
    // Each gun then fires every 0.2 seconds, so together they give a shot about every 0.1.
    shootRight = startRoutine(*this, realShoot(shootAnchorRight, shootEffectAnchorRight,
                                               shootBaseTime / shootSpeed * 0.5f));
    inShoot = true;
    vibrateCamera();
}

void PlayerPlane::stopShoot() {
    if (!inShoot)
        return;
    shootLeft.stop();
    shootRight.stop();
    shootLeft = {};
    shootRight = {};
    inShoot = false;
    stopVibrateCamera();
}

// The anchors are taken by value because the routine outlives the call that starts it. They are
// resolved again for each shot, and genBullet skips the shot if the anchor is gone.
Routine PlayerPlane::realShoot(Ref<GameObject> anchor, Ref<GameObject> effectAnchor, float delay) {
    // A gun with no delay fires in the frame the finger lands, half an interval before the
    // other.
    if (delay > 0)
        co_await seconds(delay);
    double last = Time::time();
    genBullet(anchor.get(), effectAnchor.get());
    for (;;) {
        co_await nextFrame();
        double now = Time::time();
        // The next interval counts from the frame that fired: a late frame does not catch up.
        if (isDue(now, last + shootBaseTime / shootSpeed)) {
            // With an interval of 0.2 and a shot due at 1.20, a frame at 1.22 fires and the next
            // shot is due at 1.42, not 1.40.
            last = now;
            genBullet(anchor.get(), effectAnchor.get());
        }
    }
}

void PlayerPlane::genBullet(GameObject* anchor, GameObject* effectAnchor) {
    if (!anchor || !bulletTemplate)
        return;
    World& world = service<World>();
    Transform& muzzle = anchor->transform();
    GameObject* shot =
        world.instantiate(bulletTemplate, muzzle.position(), muzzle.rotation(), &muzzle);
    shot->transform().setLocalRotation(Quat::identity());
    shot->transform().setParent(nullptr, true);
    if (auto* bullet = shot->getComponent<Bullet>()) {
        bullet->speed = bulletSpeed;
        bullet->damage = bulletDamage;
        bullet->shooter = this;
    }
    ++shotsFired;
    SoundManager::Instance().playSound(SoundManager::Sound::playerShoot);
    if (effectAnchor && shootEffectTemplate) {
        Transform& at = effectAnchor->transform();
        GameObject* flash =
            world.instantiate(shootEffectTemplate, at.position(), at.rotation(), &at);
        flash->transform().setLocalRotation(Quat::identity());
    }
}

void PlayerPlane::vibrateCamera() {
    if (Animator* a = animator.get())
        a->setEnabled(true);
}

void PlayerPlane::stopVibrateCamera() {
    if (Animator* a = animator.get())
        a->setEnabled(false);
}

void PlayerPlane::onAttacked(float damage) {
    if (isDead || levelWon)
        return;
    currentHP -= damage;
    if (currentHP <= 0) {
        inTouch = false;
        isDead = true;
        deathFacing = transform().rotation();
        stopShoot();
        hideSight();
        hideEnemyRaycast();
        // The sight is gone; the zone it rested on must not stay lit as if still aimed at.
        if (FireRaycastTarget* aimed = lastTarget.get())
            aimed->updateColor(false);
        lastTarget = nullptr;
        startDeathCameraMove();
        startFailTimer();
    }
    if (onHpUpdate.hasListeners())
        onHpUpdate.invoke(std::clamp(currentHP / HP, 0.0f, 1.0f));
    showAttackedEffect();
    SoundManager::Instance().playSound(SoundManager::Sound::playerOnHit);
}

void PlayerPlane::startDeathCameraMove() {
    Camera* camera = Camera::main();
    if (!camera)
        return;
    // The shake has to end first, or its updates would write the camera's local position against
    // this move. The starting pose is read afterwards, so the move begins wherever the shake left
    // the camera.
    CameraShaker::stop(*camera);
    Transform& t = camera->transform();
    const Vec3 start = t.localPosition();
    const Vec3 angles = t.localEulerAngles();
    // Held as a Ref because the camera object can disappear during the move; the callback then
    // does nothing.
    Ref<GameObject> moved(&camera->gameObject());
    tweenValue(*this, 0, 1, deathCameraTime, [moved, start, angles](float x) {
        GameObject* o = moved.get();
        if (!o)
            return;
        x = std::clamp(x, 0.0f, 1.0f);
        o->transform().setLocalPosition(start + (deathCameraPosition - start) * x);
        // Yaw and roll as they were, so no re-read of the angles can flip them midway.
        o->transform().setLocalEulerAngles(
            {angles.x + (deathCameraPitch - angles.x) * x, angles.y, angles.z});
    });
}

void PlayerPlane::startFailTimer() {
    // A crash removes this behaviour; the timer rides on the rigid body, which stays with the
    // wreck, so a crash before the dialog is due does not leave the player without one.
    Behaviour* keeper = rb ? static_cast<Behaviour*>(rb.get()) : this;
    startTimer(*keeper, failDialogDelay, [] {
        // The controller is looked up when the timer fires, not when it starts, so the one present
        // at that moment is used.
        if (DialogController* dialogs = DialogController::instance.get())
            dialogs->ShowDialog(DialogType::fail, DialogShow::OVER_CURRENT, "");
        else
            log::error("no dialog controller to open the fail dialog");
    });
}

void PlayerPlane::showAttackedEffect() {
    Image* overlay = hitEffect.get();
    // An overlay already showing is left alone, so further hits neither restart nor lengthen its
    // time.
    if (!overlay || overlay->gameObject().activeSelf())
        return;
    overlay->gameObject().setActive(true);
    Ref<GameObject> shown(&overlay->gameObject());
    startTimer(*this, overlayTime, [shown] {
        if (GameObject* o = shown.get())
            o->setActive(false);
    });
}

void PlayerPlane::showMissileHit() {
    Image* overlay = missileHit.get();
    if (!overlay)
        return;
    overlay->gameObject().setActive(true);
    Ref<GameObject> shown(&overlay->gameObject());
    startTimer(*this, overlayTime, [shown] {
        if (GameObject* o = shown.get())
            o->setActive(false);
    });
}

void PlayerPlane::hideSight() {
    // Nothing is aimed any more: a sight over the falling wreck would promise shots.
    if (Image* image = sight.get())
        image->setEnabled(false);
}

void PlayerPlane::hideEnemyRaycast() {
    for (FireRaycastTarget* target : gameObject().getComponentsInChildren<FireRaycastTarget>())
        target->hideUI();
}

void PlayerPlane::onCollisionEnter(Collision&) {
    // With this behaviour gone no step sets the velocity any more, so gravity takes over the
    // wreck.
    if (Rigidbody* body = rb.get())
        body->useGravity = true;
    if (Camera* camera = Camera::main())
        camera->transform().setParent(nullptr, true);
    stopShoot();
    hideSight();
    // Comes last, as the lines above still need the members.
    gameObject().removeComponent(*this);
}

}  // namespace gs
