/*
 * Shows the level number once at the start and then keeps the count of enemies left up to date.
 * Each frame onUpdate asks remaining() for the count and touches the text only when it differs
 * from the one last shown. A health event from the player's aircraft sets a flag that freezes the
 * count at its last value.
 */
#include "levels/LevelHud.h"

#include "combat/PlayerPlane.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "services/PrefManager.h"

#include <algorithm>

namespace gs {

void LevelHud::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("level", level);
    v.field("left", left);
    v.field("enemyDispatcher", enemyDispatcher);
    v.field("landController", landController);
}

void LevelHud::onStart() {
    if (LevelNumberText* text = level.get())
        text->setNumber(PrefManager::getCurrentLevel() + 1);
    // Told, not asked: the wreck loses its PlayerPlane when it hits the ground.
    if (PlayerPlane* plane = service<World>().findFirst<PlayerPlane>())
        plane->onHpUpdate.add(this, &LevelHud::onPlayerHp);
    // Fills the count at once instead of leaving the template's text up until the first update.
    onUpdate();
}

void LevelHud::onPlayerHp(float remaining) {
    if (remaining <= 0)
        playerDown = true;
}

void LevelHud::onUpdate() {
    if (playerDown)
        return;
    // `shown` starts at -2, which remaining() never returns, so even a first -1 gets through and
    // hides the text.
    const int now = remaining();
    if (now == shown)
        return;
    shown = now;
    if (LevelNumberText* text = left.get()) {
        // A HUD without a level to count says nothing rather than a wrong zero.
        text->gameObject().setActive(now >= 0);
        if (now >= 0)
            text->setNumber(now);
    }
}

int LevelHud::remaining() const {
    // The dispatcher wins if both are tied. With 3 entries left in `config` and 3 references in
    // the fight, one of them empty, the result is 3 + 2 = 5.
    if (const EnemyDispatcher* dispatcher = enemyDispatcher.get()) {
        const auto inFight = dispatcher->enemiesInFight();
        const auto flying =
            std::count_if(inFight.begin(), inFight.end(),
                          [](const Ref<FlyEnemy>& e) { return e.get() != nullptr; });
        return static_cast<int>(dispatcher->config.size()) + static_cast<int>(flying);
    }
    if (const LandController* land = landController.get())
        return static_cast<int>(
            std::count_if(land->allTarget.begin(), land->allTarget.end(),
                          [](const Ref<LandTarget>& t) { return t.get() != nullptr; }));
    return -1;
}

}  // namespace gs
