/*
 * Links an air-combat level's parts through events: onCreate subscribes to the dispatcher and the
 * plane, whose calls then drive the health bar and the win. Completion runs from onComplete
 * through a timer to showWin, which must claim the win before it opens the dialog. A missing
 * reference is logged or skipped, and the rest is still set up.
 */
#include "levels/AirController.h"

#include "platform/core/Log.h"
#include "platform/time/Timer.h"
#include "services/PrefManager.h"
#include "services/RemoteConfig.h"
#include "ui/DialogController.h"

namespace gs {

void AirController::fields(FieldVisitor& v) {
    BaseController::fields(v);
    v.field("enemyDispatcher", enemyDispatcher);
    v.field("playerPlane", playerPlane);
    v.field("playerHP", playerHP);
}

void AirController::onCreate() {
    BaseController::onCreate();
    if (EnemyDispatcher* dispatcher = enemyDispatcher.get()) {
        dispatcher->tune(RemoteConfig::Instance().difficultyFor(PrefManager::getCurrentLevel()));
        dispatcher->onComplete.add(this, &AirController::onComplete);
    } else
        log::error("AirController '{}': no enemy dispatcher, the level cannot be won",
                   gameObject().name());
    if (PlayerPlane* plane = playerPlane.get())
        plane->onHpUpdate.add(this, &AirController::onHpUpdate);
    else
        log::error("AirController '{}': no player plane", gameObject().name());
    // Shows full health until the plane's first onHpUpdate; a percent of 0.25 then leaves a
    // quarter of the bar.
    if (Image* bar = playerHP.get())
        bar->setFillAmount(1);
}

void AirController::onStart() {
    BaseController::onStart();
    reportLevelStart();
}

void AirController::onHpUpdate(float percent) {
    if (Image* bar = playerHP.get())
        bar->setFillAmount(percent);
    if (percent <= 0)
        log::info("level lost: the player's aircraft is down");
}

void AirController::onComplete() {
    log::info("level won: the win dialog opens in {} s", winDialogDelay);
    // The win is claimed when the delay ends, not here, so what happens during those seconds can
    // still decide it.
    startTimer(*this, winDialogDelay, [this] { showWin(); });
}

void AirController::showWin() {
    // Enemies that were already breaking away can still leave the sky after the player went
    // down; a lost level must not also count as won (the win dialog advances the level).
    if (!claimWin())
        return;
    if (DialogController* dialogs = DialogController::instance.get())
        dialogs->ShowDialog(DialogType::win, DialogShow::OVER_CURRENT, "");
    else
        log::error("no dialog controller to open the win dialog");
}

}  // namespace gs
