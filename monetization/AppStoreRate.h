#pragma once

// Bookkeeping for a store-rating prompt: when it was last shown, and whether a day has passed
// on the device's local clock since. The prompt itself is not offered anywhere yet.

namespace gs {

class AppStoreRate {
public:
    AppStoreRate() = delete;

    // Where the prompt will send the player; the game offers no prompt yet.
    static void GoToCommnet() {}
    // Local wall-clock seconds of the last prompt; 0 when none was ever shown.
    static int getLastShowTime();
    static void setLastShowTime();
    // At least a whole day since the last prompt, and on a fresh install. A time-zone change
    // moves the local clock and with it this answer.
    static bool isTimeValid();
};

}  // namespace gs
