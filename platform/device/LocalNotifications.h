#pragma once

// The local-notification plugin. The game schedules no notifications; it only withdraws them.
// On the desktop this game shows none, so "clear all" has nothing to take back; it is counted
// so tests can see when the game asked.

namespace gs {

class LocalNotifications {
public:
    void clearAll();
    int clearAllCount() const { return clears; }

private:
    int clears = 0;
};

}  // namespace gs
