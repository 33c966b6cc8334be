#pragma once

#include "combat/FireRaycastTarget.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"

#include <vector>

namespace gs {

// One ground target, made of the aim targets on its object and below it. It dies when the
// last of them is destroyed or when an explosive neighbour blows up: it reports its death,
// turns into a wreck (or vanishes), explodes, and an explosive one sets off the targets
// within `boomRadius`. A target dies once; a blast passes over targets already dead, so two
// explosive targets in each other's reach do not set each other off without end.
class LandTarget final : public Behaviour {
    GS_COMPONENT(LandTarget)
public:
    LandTarget() = default;
    LandTarget(const LandTarget&) = default;

    Template boomEffectTemplate;
    // The look of the wreck; empty: the target vanishes at death.
    Asset<Material> deadMat;
    bool canBoom = false;
    float boomRadius = 20;
    Event<LandTarget&> onDead;
    // The aim targets still alive; gathered before the first frame.
    std::vector<Ref<FireRaycastTarget>> allFireRaycastTargets;

    void fields(FieldVisitor& v) override;
    void onStart() override;

    void onFireRaycastTargetDestory(FireRaycastTarget& target);
    void onDie();

private:
    void becomeWreck();
    void blast();
    // Removes the aim targets still listed, without their death effects or reports.
    void removeAimTargets();

    bool dead = false;
};

}  // namespace gs
