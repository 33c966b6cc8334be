#pragma once

#include "enemies/EnemyDispatcher.h"
#include "levels/LandController.h"
#include "levels/LevelNumberText.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace gs {

// The level's corner of the HUD: which level this is and how much of it is left to destroy
// (the enemy aircraft still to come and in the sky, or the ground targets still standing).
// The count follows the fight frame by frame, so it falls the moment a kill lands, until the
// player's aircraft goes down: the sky left behind it is no longer the player's to count.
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
    void onPlayerHp(float remaining);

    int shown = -2;
    bool playerDown = false;
};

}  // namespace gs
