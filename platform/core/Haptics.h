#pragma once

// Vibration: the game asks for a buzz; whatever the platform has to give it (a game
// controller's rumble in a window run) offers itself as the run's Rumble. Without one the
// request only goes to the trace.

namespace gs {

class Rumble {
public:
    virtual ~Rumble() = default;
    // `strength` from 0 to 1.
    virtual void rumble(float strength, double seconds) = 0;
};

class Haptics {
public:
    Haptics() = delete;
    static void vibrate(float strength, double seconds);
};

}  // namespace gs
