#pragma once

#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "ui/Dialog.h"

#include <string>

namespace gs {

// Asks the player to update the game. A forced upgrade hides the top close control, though
// the back key still closes the dialog.
class DialogUpgradeClient final : public Dialog {
    GS_COMPONENT(DialogUpgradeClient)
public:
    DialogUpgradeClient() = default;
    DialogUpgradeClient(const DialogUpgradeClient&) = default;

    // Where the update button sends the player.
    std::string url;
    bool forceUpgrade = false;
    // Runs after the player declines.
    Event<> onFinish;
    Ref<GameObject> topClose;

    void fields(FieldVisitor& v) override;
    void onStart() override;

    // The update button.
    void onClick();
    // The decline button.
    void noUpgrade();
};

}  // namespace gs
