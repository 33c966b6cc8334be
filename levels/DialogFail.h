#pragma once

#include "ui/Dialog.h"

namespace gs {

// The level-lost dialog. It reports the failure and keeps the stored level, so the retry
// button loads the same level again. Its level label shows the level just lost.
class DialogFail final : public Dialog {
    GS_COMPONENT(DialogFail)
public:
    DialogFail() = default;
    DialogFail(const DialogFail&) = default;

    void onStart() override;
    // Closing the dialog would leave the wreck on screen with no way on: the back key
    // retries, as the retry button does.
    void OnBackPressed() override;

    // The retry button: the same level again, after the level-end interstitial when one is due.
    void onReplay();
};

}  // namespace gs
