#pragma once

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "ui/Dialog.h"

namespace gs {

// The pause panel: while it is open game time stands still and the music waits; closing it
// (resume, or the back key) gives both back and puts the steering settings changed in it on
// the aircraft. It carries the sound toggles, the language button and the steering settings.
class DialogPause final : public Dialog {
    GS_COMPONENT(DialogPause)
public:
    DialogPause() = default;
    DialogPause(const DialogPause&) = default;

    // The Quit button, shown only where the platform lets the game close itself.
    Ref<GameObject> quitButton;

    void fields(FieldVisitor& v) override;
    void onStart() override;
    void Show() override;
    void Close() override;
    void onDestroy() override;
    // The resume button.
    void onResume();
    // The "How to play" button: the help over the panel, which waits beneath it.
    void onHelp();
    // The Quit button: the game closes.
    void onQuit();

    bool holding() const { return held; }

private:
    void hold();
    void release();

    float timeScaleBefore = 1;
    bool held = false;
};

}  // namespace gs
