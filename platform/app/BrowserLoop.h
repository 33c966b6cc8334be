#pragma once

// The page's frame loop (the browser build only): the browser calls the game once a display
// frame, and its events (the back gesture, the page hidden or shown) reach the window between
// turns.

#include "platform/app/Window.h"

#include <functional>

namespace gs {

// Hands `turn` to the browser, once a display frame until it returns false, and never returns:
// the page keeps running on the browser's loop with everything its caller holds left in place.
[[noreturn]] void runBrowserLoop(Window& window, std::function<bool()> turn);

}  // namespace gs
