#pragma once

#include "ui/Dialog.h"

namespace gs {

// The level-won dialog. When it first shows it counts the level as completed and moves the
// stored level on at once, so leaving the game here still resumes at the next level. Its
// level label (a LevelNumberText below it) shows the level just won.
class DialogWin final : public Dialog {
    GS_COMPONENT(DialogWin)
public:
    DialogWin() = default;
    DialogWin(const DialogWin&) = default;

    void onStart() override;
    // A won level has nowhere to go back to: the back key takes the way on, as next does.
    void OnBackPressed() override;

    // The next button: the level already advanced, so this loads the following one, after the
    // level-end interstitial when one is due.
    void onNext();
};

}  // namespace gs
