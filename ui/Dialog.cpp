#include "ui/Dialog.h"

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"
#include "platform/time/Timer.h"
#include "platform/ui/Canvas.h"
#include "ui/DialogController.h"

namespace gs {

void Dialog::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("anim", anim);
    v.field("hidingAnimation", hidingAnimation);
    v.field("dialogType", dialogType);
    v.field("closeOnBack", closeOnBack);
    v.field("from", from);
}

void Dialog::onCreate() {
    if (!anim)
        anim = gameObject().getComponent<Animator>();
}

void Dialog::onStart() {
    onDialogCompleteClosed.add(this, &Dialog::OnDialogCompleteClosed);
    if (auto* canvas = gameObject().getComponent<Canvas>())
        canvas->setRenderCamera(Camera::main());
}

void Dialog::onUpdate() {
    // Game time held by a layer over the whole game (a full-screen ad): the key is that
    // layer's, never the dialog's beneath it.
    if (!closeOnBack || !Input::backKeyDown() || Time::timeHeld())
        return;
    // Only the dialog on top answers; one beneath an OVER_CURRENT dialog stays open.
    DialogController* controller = DialogController::instance.get();
    if (controller && controller->current && controller->current->dialogType == dialogType)
        OnBackPressed();
}

// Without an animator, or outside Idle, the object is still activated, but neither the animation
// nor onDialogOpened follows.
void Dialog::Show() {
    gameObject().setActive(true);
    if (anim && IsIdle() && !showedAnim) {
        showedAnim = true;
        anim->setTrigger("show");
        onDialogOpened(*this);
    }
}

void Dialog::OnBackPressed() {
    Close();
}

// In the animated case onDialogClosed fires while the closing animation is still starting, so the
// controller can bring back the dialog beneath without waiting for it to end.
void Dialog::Close() {
    if (anim && IsIdle() && hidingAnimation) {
        anim->setTrigger("hide");
        // Real time, so a dialog closed while the game is paused still goes.
        startTimer(
            *this, hidingAnimation->length, [this] { DoClose(); }, Timeline::Real);
    } else {
        DoClose();
    }
    onDialogClosed(*this);
}

void Dialog::DoClose() {
    destroy(gameObject());
    onDialogCompleteClosed();
}

// Undoes the subscription made in onStart, so it answers the event once.
void Dialog::OnDialogCompleteClosed() {
    onDialogCompleteClosed.remove(this, &Dialog::OnDialogCompleteClosed);
}

void Dialog::Hide() {
    gameObject().setActive(false);
}

// False without an animator, which sends Close straight to DoClose.
bool Dialog::IsIdle() const {
    return anim && anim->currentStateName() == "Idle";
}

}  // namespace gs
