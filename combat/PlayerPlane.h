#pragma once

#include "combat/FireRaycastTarget.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Animator.h"
#include "platform/render/Sprite.h"
#include "platform/time/Routine.h"
#include "platform/time/Timer.h"
#include "platform/ui/Image.h"

namespace gs {

struct Collision;

// The player's fighter. Finger drags on the steering area turn it within fixed pitch and yaw
// limits; it flies on at a constant speed in the horizontal plane; a sight ray through the
// screen centre picks aim targets, and while the finger is down on one both wing guns fire in
// turn. When its hit points run out it dives, the camera swings up and back, and the fail
// dialog opens three seconds later. The main camera hangs below it in the scene.
class PlayerPlane final : public Behaviour {
    GS_COMPONENT(PlayerPlane)
public:
    // Fire interval of one gun at shootSpeed 1.
    static constexpr float shootBaseTime = 0.2f;
    // How long an overlay shows after a hit.
    static constexpr float overlayTime = 4.0f / 3.0f;
    // Seconds from death to the fail dialog.
    static constexpr float failDialogDelay = 3;
    // Where the death camera move ends, relative to the camera's parent, and its pitch there.
    static constexpr Vec3 deathCameraPosition{0, 94, -82};
    static constexpr float deathCameraPitch = 60;
    static constexpr float deathCameraTime = 0.5f;

    PlayerPlane() = default;
    PlayerPlane(const PlayerPlane&) = default;

    float maxRotateX = 20;
    float minRotateX = -30;
    float maxRotateY = 45;
    float minRotateY = -45;
    // Degrees per hundredth of an inch of finger travel.
    float rotateSpeed = 0.2f;
    // The player's steering settings, set by the level from the settings store: a factor on
    // rotateSpeed, and whether a drag up raises the nose instead of lowering it.
    float steerSensitivity = 1;
    bool steerInvertY = false;
    // -1: the aircraft flies opposite to its facing axis.
    float flyDir = -1;
    float flySpeed = 2;
    float destroyYSpeed = 5;
    Ref<Image> hitEffect;
    Ref<Image> missileHit;
    Ref<Image> sight;
    Asset<Sprite> sightNormal;
    Asset<Sprite> sightAim;
    Asset<Sprite> sightAttack;
    Ref<GameObject> shootAnchorLeft;
    Ref<GameObject> shootAnchorRight;
    Template bulletTemplate;
    Ref<GameObject> shootEffectAnchorLeft;
    Ref<GameObject> shootEffectAnchorRight;
    Template shootEffectTemplate;
    float bulletSpeed = 20;
    float bulletDamage = 100;
    // Fire-rate multiplier, greater than 0.
    float shootSpeed = 1;
    float HP = 100;
    // The remaining hit-point fraction after every hit taken while alive.
    Event<float> onHpUpdate;
    // The camera shake, enabled while the guns fire.
    Ref<Animator> animator;
    RoutineHandle shootLeft;
    RoutineHandle shootRight;
    Vec3 lastTouchPos;
    Ref<Rigidbody> rb;
    Vec3 screenCenter;
    bool inTouch = false;
    bool inShoot = false;
    Ref<FireRaycastTarget> lastTarget;
    bool isDead = false;
    // Set by the level when its win dialog opens: a level ends once, so nothing brings the
    // aircraft down after that (a missile still in the air, say).
    bool levelWon = false;
    float failedTime = 0;
    // The aircraft's facing at the moment it was shot down.
    Quat deathFacing;
    float currentHP = 0;
    // Bullets fired, and those of them that struck a hit zone: the level's accuracy.
    int shotsFired = 0;
    int shotsHit = 0;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onPhysicsStep() override;
    void onUpdate() override;
    void onCollisionEnter(Collision& collision) override;

    // Bound in scene data to the steering area's pointer events; each reads the pointer itself.
    void onPointerDown();
    void onDrag();
    // Degrees of yaw a pixel of drag to the right turns, and of pitch a pixel of drag down
    // raises the pitch angle by (negative with the vertical inverted).
    float yawPerPixel() const;
    float pitchPerPixel() const;
    void onPointerUp();

    void onAttacked(float damage);
    void showMissileHit();
    void showAttackedEffect();
    void hideSight();
    void hideEnemyRaycast();
    void shoot();
    void stopShoot();
    Routine realShoot(Ref<GameObject> anchor, Ref<GameObject> effectAnchor, float delay);
    void genBullet(GameObject* anchor, GameObject* effectAnchor);
    void vibrateCamera();
    void stopVibrateCamera();

private:
    void fly();
    void dive();
    void updateSight();
    void showSight(const Asset<Sprite>& picture);
    void startDeathCameraMove();
    void startFailTimer();

    bool warnedTargetless = false;
    LayerMask sightMask = 0;
};

}  // namespace gs
