#pragma once

// What the player did this frame, as the platform reported it: one pointer (mouse or finger),
// the back key, and scripted clicks. The host fills it before the input phase; the UI event
// system drains the pointer events in that phase. It belongs to the running engine.

#include "platform/core/Math.h"

#include <string>
#include <vector>

namespace gs {

struct PointerEvent {
    enum class Kind { Down, Drag, Up };
    Kind kind;
    Vec2 position;  // pixels from the lower-left corner
};

// What the player did, kept by the running engine (one per run, so nothing of one run's
// input reaches the next); read and fed through Input.
struct InputState {
    std::vector<PointerEvent> pending, current;
    std::vector<std::string> pendingClicks, currentClicks;
    bool backPending = false, backNow = false;
    Vec2 position;
    bool held = false;
    bool dispatching = false;
    Vec2 dispatchPosition;
};

class Input {
public:
    static void pushPointer(PointerEvent e);
    // A click on a UI object named by its path of names from a scene root.
    static void pushClick(std::string path);
    static void pressBackKey();

    // Called by the host at the start of the frame's input phase.
    static void beginFrame();
    // The events of this frame, in the order they happened.
    static const std::vector<PointerEvent>& pointerEvents();
    static const std::vector<std::string>& clicks();

    // Where the pointer is and whether it is held down, after this frame's events. While the
    // UI delivers one of the frame's events, the position is that event's, so a handler that
    // reads it sees where its own event happened.
    static Vec3 pointerPosition();
    static void beginDispatch(Vec2 position);
    static void endDispatch();
    static bool pointerHeld();
    static bool backKeyDown();
};

}  // namespace gs
