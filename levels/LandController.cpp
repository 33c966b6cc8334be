/*
 * Runs a level that is won by downing the ground targets or by lasting for winTime. Creation
 * gathers the active targets, trims them to the number the difficulty allows and listens for the
 * deaths of the rest. Each death shortens the list, and an empty list or the timer leads to the
 * win, which opens its dialog after a delay.
 */
#include "levels/LandController.h"

#include "levels/Soldier.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/time/Timer.h"
#include "services/PrefManager.h"
#include "services/RemoteConfig.h"
#include "ui/DialogController.h"

#include <algorithm>

namespace gs {

void LandController::fields(FieldVisitor& v) {
    BaseController::fields(v);
    v.field("winTime", winTime);
}

void LandController::onCreate() {
    BaseController::onCreate();
    Scene& scene = service<World>().activeScene();
    std::vector<LandTarget*> targets;
    for (size_t i = 0; i < scene.rootCount(); ++i)
        for (LandTarget* target : scene.root(i).getComponentsInChildren<LandTarget>())
            if (target->enabled() && target->gameObject().activeInHierarchy())
                targets.push_back(target);
    standAtMost(
        targets,
        RemoteConfig::Instance().difficultyFor(PrefManager::getCurrentLevel()).groundTargets);
    for (LandTarget* target : targets) {
        // Targets just switched off are still in this vector. Counting them would keep allTarget
        // from emptying, and only the timer could then win the level.
        if (!target->gameObject().activeSelf())
            continue;
        allTarget.emplace_back(target);
        target->onDead.add(this, &LandController::onTargetDead);
    }
    groundTargets = static_cast<int>(allTarget.size());
}

// With five targets and a limit of 3, indices 3 and 4 are switched off. The clamp keeps one
// standing for a limit of 0 and stops a negative limit from turning into a huge index.
void LandController::standAtMost(const std::vector<LandTarget*>& targets, int most) {
    // The scene lists its targets in the order they join as the loops grow harder: the
    // first ones stand always, the later ones (more depots, the soldiers) come in later.
    for (size_t i = static_cast<size_t>(std::max(most, 1)); i < targets.size(); ++i)
        targets[i]->gameObject().setActive(false);
}

void LandController::onStart() {
    BaseController::onStart();
    startTimer(*this, winTime, [this] { onWin(); });
    reportLevelStart();
}

void LandController::onTargetDead(LandTarget& landTarget) {
    // Counted once, while it was still standing in the count.
    if (std::erase_if(allTarget, [&](const Ref<LandTarget>& t) { return t.get() == &landTarget; }) >
        0) {
        if (landTarget.gameObject().getComponent<Soldier>())
            ++soldiersDown;
        else
            ++targetsDown;
    }
    if (allTarget.empty())
        onWin();
}

// The timer and the last kill can both arrive here; the flag lets only the first one through.
void LandController::onWin() {
    if (hasWin)
        return;
    hasWin = true;
    // The claim is made after the delay, so an aircraft lost during the wait still withholds the
    // dialog.
    startTimer(*this, winDialogDelay, [] {
        if (!claimWin())
            return;
        if (DialogController* dialogs = DialogController::instance.get())
            dialogs->ShowDialog(DialogType::win, DialogShow::OVER_CURRENT, "");
        else
            log::error("no dialog controller to open the win dialog");
    });
}

}  // namespace gs
