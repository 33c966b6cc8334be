/*
 * Records a lost level's result, reports it to analytics, and sends the retry button and the back
 * key down one path: the ad placement first, then the level load passed to it. The stored level is
 * only read here, never changed.
 */
#include "levels/DialogFail.h"

#include "levels/BaseController.h"
#include "levels/LevelManager.h"
#include "levels/LevelNumberText.h"
#include "levels/LevelResultPanel.h"
#include "levels/LevelScore.h"
#include "monetization/ads/AdPlacement.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/device/Device.h"
#include "services/PrefManager.h"

namespace gs {

void DialogFail::onStart() {
    Dialog::onStart();
    const int level = PrefManager::getCurrentLevel();
    const Analytics::Parameters result =
        LevelResultPanel::record(gameObject(), level, LevelScore::ofScene(false));
    service<Device>().analytics().progression(ProgressionStatus::Fail,
                                              BaseController::progressionName(level), result);
    // Stored numbers start at 0, so a stored 2 is shown as 3.
    for (LevelNumberText* label : gameObject().getComponentsInChildren<LevelNumberText>())
        label->setNumber(level + 1);
}

void DialogFail::OnBackPressed() {
    onReplay();
}

void DialogFail::onReplay() {
    AdPlacement::beforeNextLevel(*this, [] { LevelManager::play(true); });
}

}  // namespace gs
