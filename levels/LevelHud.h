#pragma once

#include "enemies/EnemyDispatcher.h"
#include "levels/LandController.h"
#include "levels/LevelNumberText.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace gs {

// The level's corner of the HUD: which level this is and how much of it is left to destroy
// (the enemy aircraft still to come and in the sky, or the ground targets still standing).
// The count follows the fight frame by frame, so it falls the moment a kill lands.
class LevelHud final : public Behaviour {
    GS_COMPONENT(LevelHud)
public:
    LevelHud() = default;
    LevelHud(const LevelHud&) = default;

    Ref<LevelNumberText> level;
    Ref<LevelNumberText> left;
    // One of the two, by the kind of level.
    Ref<EnemyDispatcher> enemyDispatcher;
    Ref<LandController> landController;

    void fields(FieldVisitor& v) override;
    void onStart() override;
    void onUpdate() override;

    // What is still to be destroyed; -1 when the HUD is tied to neither kind of level.
    int remaining() const;

private:
    int shown = -2;
};

}  // namespace gs
