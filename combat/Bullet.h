#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Rigidbody.h"

namespace gs {

// A gun bullet, the player's or an enemy gunner's: it flies straight at `speed`, probes ahead
// for enemy hit zones so its impact effect lands where it strikes, and on its first trigger
// contact deals `damage` and goes. A player's bullet also slides onto the camera's line of
// sight during its first `correctTime` seconds, so both wing guns converge on the sight. The
// shooter sets `speed` and `damage` right after making it.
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
    Vec3 lastHitPos;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(Collider& other) override;

private:
    void startCorrection();
    void hitZone(GameObject& zone);

    // Whether the forward probe has struck a hit zone yet.
    bool probeStruck = false;
    // Set by the first contact: contacts of that same physics step count as well, later ones
    // (a slow frame runs several steps before the removal) do not.
    bool spent = false;
    double spentAt = 0;
};

}  // namespace gs
