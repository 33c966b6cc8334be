#pragma once

// When a level opens the pause panel: the HUD's pause button, the back key with no dialog
// open, and the game losing focus or going to the background, so a player who comes back
// finds the game waiting. Not while a dialog is up (it has the screen, and the win and fail
// dialogs are what the player comes back to), nor under a full-screen ad, nor while the cover
// is changing levels.

#include <string>

namespace gs {

class GamePause {
public:
    GamePause() = delete;

    static bool canOpen();
    // True when it opened the panel; `why` goes to the dialog as who opened it.
    static bool open(const std::string& why);
};

}  // namespace gs
