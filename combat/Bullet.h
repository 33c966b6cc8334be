#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <array>

namespace gs {

class PlayerPlane;

// A gun bullet, the player's or an enemy gunner's: it flies straight at `speed`, probes ahead
// for enemy hit zones so its impact effect lands where it strikes, and on its first trigger
// contact deals `damage` and goes. A player's bullet also slides onto the camera's line of
// sight during its first `correctTime` seconds, so both wing guns converge on the sight. The
// shooter sets `speed`, `damage` and (the player) `shooter` right after making it.
class Bullet final : public Behaviour {
    GS_COMPONENT(Bullet)
public:
    // The longest a bullet lives.
    static constexpr float lifeTime = 4;

    Bullet() = default;
    Bullet(const Bullet&) = default;

    float speed = 0;
    float damage = 0;
    Template hitEffectTemplate;
    Ref<Rigidbody> rb;
    float correctTime = 0.5f;
    bool isEnemy = false;
    // The player's aircraft that fired it, told of each hit; not template data.
    Ref<PlayerPlane> shooter;
    // Brought up to date from the probes when the bullet strikes (see settleProbes).
    Vec3 lastHitPos;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(Collider& other) override;

private:
    void startCorrection();
    void hitZone(GameObject& zone);
    void settleProbes();
    float probeReach() const;

    // Beyond the bullet's own flight, the probe also covers its collider, whose contact begins
    // before its centre reaches a zone, and a zone flying at it meanwhile.
    static constexpr float kReachPad = 10;
    // The layers the forward probe looks for, named once when the bullet is made.
    LayerMask probeMask = 0;
    // Whether the forward probe has struck a hit zone yet.
    bool probeStruck = false;
    // The probes cast since the last were settled, oldest first. A probe's answer matters only
    // if no later probe struck, and only once the bullet strikes, which most never do; so they
    // are worked out then, newest first, or when they pile up.
    static constexpr size_t kProbes = 32;
    std::array<RayProbe, kProbes> probes;
    size_t probeCount = 0;
    // Set by the first contact: contacts of that same physics step count as well, later ones
    // (a slow frame runs several steps before the removal) do not.
    bool spent = false;
    double spentAt = 0;
};

}  // namespace gs
