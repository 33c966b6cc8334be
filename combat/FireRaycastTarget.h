#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"

namespace gs {

// One damageable hit zone of an enemy aircraft, missile or ground target. Its marker follows
// it on the screen (or, as an arrow in the world, turns to face the viewer), opaque while the
// player's sight rests on it and half transparent otherwise. When its hit points run out it
// leaves smoke and an explosion, tells its owner and removes itself.
class FireRaycastTarget final : public Behaviour {
    GS_COMPONENT(FireRaycastTarget)
public:
    // Camera distance at which the screen marker has scale 1.
    static constexpr float caculateDis = 280;
    // A hit that does not kill makes the screen marker jump this much bigger for a moment.
    static constexpr float hitFlashScale = 1.35f;
    static constexpr double hitFlashTime = 0.08;

    FireRaycastTarget() = default;
    FireRaycastTarget(const FireRaycastTarget&) = default;

    Ref<GameObject> smokeEffectAnchor;
    Template smokeEffectTemplate;
    Template explodeEffectTemplate;
    float Hp = 100;
    Ref<Image> zhunxin;
    Ref<Image> arrow;
    bool useScreenPos = true;
    // Told the dead zone once its death effects are placed.
    Event<FireRaycastTarget&> onDead;

    void fields(FieldVisitor& v) override;
    void onStart() override;
    void onLateUpdate() override;

    void onAttacked(float damage);
    // Markers fully opaque (true) or half transparent (false).
    void updateColor(bool noAlpha);
    // Hides both markers for good.
    void hideUI();

private:
    void die();

    bool dead = false;
    double flashUntil = -1;
};

}  // namespace gs
