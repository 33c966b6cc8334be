#pragma once

// Leaving the game from inside it. A desktop window offers itself as the run's AppExit, and
// its loop ends after the frame that asked; a headless, phone or browser run offers none
// (there the system closes apps), so the game shows no way to quit.

namespace gs {

class AppExit {
public:
    virtual ~AppExit() = default;
    virtual void requestExit() = 0;

    // Whether the running platform lets the game close itself.
    static bool available();
    // Ends the run after this frame; nothing where the platform does not offer it.
    static void quit();
};

}  // namespace gs
