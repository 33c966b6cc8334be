#pragma once

// Takes back the game's notifications whenever the player is in the game: when the manager is
// created and on every focus change, through the device's notification plugin. Gaining focus
// clears them whatever the setting says, since the player is looking at the game itself; at
// creation and on focus loss only while the player keeps notifications on. It schedules none.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace gs {

class LocalNotificationManager final : public Behaviour {
    GS_COMPONENT(LocalNotificationManager)

public:
    // The manager last created; empty once it is gone.
    static inline Ref<LocalNotificationManager> Instance;

    void onCreate() override;
    void onApplicationFocus(bool focus) override;

    void SetNotificationInfo();
    // For a settings control that switches notifications: what is out there goes either way.
    void UpdateNoficication(bool value);
    // The hook for scheduling reminders for returning players; this game schedules none.
    void initActiveUserNotification() {}
};

}  // namespace gs
