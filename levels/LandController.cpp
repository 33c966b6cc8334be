#include "levels/LandController.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/time/Timer.h"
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
    for (size_t i = 0; i < scene.rootCount(); ++i) {
        for (LandTarget* target : scene.root(i).getComponentsInChildren<LandTarget>()) {
            if (!target->enabled())
                continue;
            allTarget.emplace_back(target);
            target->onDead.add(this, &LandController::onTargetDead);
        }
    }
}

void LandController::onStart() {
    BaseController::onStart();
    startTimer(*this, winTime, [this] { onWin(); });
    reportLevelStart();
}

void LandController::onTargetDead(LandTarget& landTarget) {
    std::erase_if(allTarget, [&](const Ref<LandTarget>& t) { return t.get() == &landTarget; });
    if (allTarget.empty())
        onWin();
}

void LandController::onWin() {
    if (hasWin)
        return;
    hasWin = true;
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
