#include "levels/GamePause.h"

#include "levels/SceneAnimCoverManager.h"
#include "platform/time/Time.h"
#include "ui/DialogController.h"
#include "ui/DialogShow.h"
#include "ui/DialogType.h"

namespace gs {

bool GamePause::canOpen() {
    DialogController* dialogs = DialogController::instance.get();
    // Under a full-screen ad the game is already held; the ad's close gives it back.
    if (!dialogs || dialogs->IsDialogShowing() || Time::timeHeld())
        return false;
    SceneAnimCoverManager* cover = SceneAnimCoverManager::Instance.get();
    return !cover || !cover->isAnimating;
}

bool GamePause::open(const std::string& why) {
    if (!canOpen())
        return false;
    DialogController::instance->ShowDialog(DialogType::pause,
                                           DialogShow::DONT_SHOW_IF_OTHERS_SHOWING, why);
    return DialogController::instance->IsDialogShowing(DialogType::pause);
}

}  // namespace gs
