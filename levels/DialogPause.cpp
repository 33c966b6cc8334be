#include "levels/DialogPause.h"

#include "levels/HowToPlay.h"
#include "levels/PlayerSteering.h"
#include "platform/core/AppExit.h"
#include "platform/time/Time.h"
#include "services/SoundManager.h"

namespace gs {

void DialogPause::fields(FieldVisitor& v) {
    Dialog::fields(v);
    v.field("quitButton", quitButton);
}

void DialogPause::onStart() {
    Dialog::onStart();
    if (GameObject* quit = quitButton.get())
        quit->setActive(AppExit::available());
}

void DialogPause::onQuit() {
    AppExit::quit();
}

void DialogPause::Show() {
    Dialog::Show();
    hold();
}

void DialogPause::Close() {
    // The game runs again as the panel starts to go, so its closing plays over a live game.
    release();
    Dialog::Close();
}

void DialogPause::onDestroy() {
    // Gone without closing (a scene load takes every dialog): nothing stays stopped.
    release();
}

void DialogPause::onResume() {
    Close();
}

void DialogPause::onHelp() {
    if (HowToPlay* help = HowToPlay::Instance.get())
        help->show(false);
}

void DialogPause::hold() {
    if (held)
        return;
    held = true;
    timeScaleBefore = Time::timeScale();
    Time::setTimeScale(0);
    SoundManager::Instance().pauseBg();
}

void DialogPause::release() {
    if (!held)
        return;
    held = false;
    Time::setTimeScale(timeScaleBefore);
    SoundManager::Instance().resumeBg();
    PlayerSteering::applyToScene();
}

}  // namespace gs
