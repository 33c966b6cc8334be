#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/Animator.h"
#include "ui/DialogType.h"

#include <string>

namespace gs {

// The base of every dialog, on the dialog's root object next to its canvas and animator. It
// plays the opening and closing animations, closes on the back key and reports its closing to
// whoever listens (the dialog controller, for the ones it stacked).
class Dialog : public Behaviour {
    GS_COMPONENT(Dialog)
public:
    Dialog() = default;
    Dialog(const Dialog&) = default;

    void fields(FieldVisitor& v) override;

    // The animator whose graph rests in "Idle" and has the triggers show and hide; taken from
    // this object when the data leaves it empty.
    Ref<Animator> anim;
    // Its length is how long the closing animation runs before the object goes.
    Asset<AnimationClip> hidingAnimation;
    // Fired when the opening animation starts.
    Event<Dialog&> onDialogOpened;
    // Fired at the end of every Close, before the object goes.
    Event<Dialog&> onDialogClosed;
    // Fired right after the object has been destroyed.
    Event<> onDialogCompleteClosed;
    // Written by the controller into the template, so every copy knows its kind.
    DialogType dialogType = DialogType::UpgradeClient;
    bool closeOnBack = true;
    // Who opened the dialog; carried for the screens that care.
    std::string from;
    // The opening plays once per dialog, not again when the dialog comes back from under
    // another one.
    bool showedAnim = false;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    virtual void Show();
    virtual void OnBackPressed();
    virtual void Close();
    virtual void DoClose();
    virtual void OnDialogCompleteClosed();

    // Out of sight without animation or callbacks, still on the stack.
    void Hide();
    bool IsIdle() const;
};

}  // namespace gs
