#pragma once

// The player's steering settings (sensitivity and inverted vertical, kept in the settings
// store) put on the player's aircraft. Level controllers apply them when their scene starts,
// and the pause panel each time the player changes one, so the next drag already feels it.

namespace gs {

class PlayerPlane;

class PlayerSteering {
public:
    PlayerSteering() = delete;

    static void apply(PlayerPlane& plane);
    // Every player's aircraft in the running world.
    static void applyToScene();
};

}  // namespace gs
