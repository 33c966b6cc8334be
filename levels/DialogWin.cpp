/*
 * Records and reports a won level, then moves the stored level on. The next button and the back
 * key share one path, in which the ad placement is handed the level load.
 */
#include "levels/DialogWin.h"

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

void DialogWin::onStart() {
    Dialog::onStart();
    const int level = PrefManager::getCurrentLevel();
    const Analytics::Parameters result =
        LevelResultPanel::record(gameObject(), level, LevelScore::ofScene(true));
    service<Device>().analytics().progression(ProgressionStatus::Complete,
                                              BaseController::progressionName(level), result);
    // Must follow the record and the report, which are about the level just won. With a stored 4,
    // the store now holds 5, and the labels also show 5, as the one-based number of the won level.
    PrefManager::setCurrentLevel(level + 1);
    for (LevelNumberText* label : gameObject().getComponentsInChildren<LevelNumberText>())
        label->setNumber(level + 1);
    AdPlacement::levelFinished();
}

void DialogWin::OnBackPressed() {
    onNext();
}

void DialogWin::onNext() {
    AdPlacement::beforeNextLevel(*this, [] { LevelManager::play(true); });
}

}  // namespace gs
