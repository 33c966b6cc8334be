#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace gs {

// What a pointer handler learns about the pointer. Positions are screen pixels from the
// lower-left corner.
struct PointerEventData {
    Vec2 position;
    Vec2 pressPosition;  // where the pointer went down
    Vec2 delta;          // since the previous event of this press
    // The topmost raycast target under the pointer at this event, if any.
    Ref<GameObject> hovered;
    // The object that took the pointer-down, and the one that takes this press's drags.
    Ref<GameObject> pressed;
    Ref<GameObject> dragged;
};

// Behaviours receive pointer events by implementing these. The event goes to the raycast
// target under the pointer or the nearest object above it with a handler of that kind; every
// enabled handler of that kind on that object gets it.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEventData& e) = 0;
};

// The object that took the pointer-down gets the pointer-up, wherever the pointer is.
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEventData& e) = 0;
};

// A click: the pointer went down and up on the same click handler.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEventData& e) = 0;
};

// Drags go to the drag handler found at the pointer-down for the whole press, even after
// the pointer has left it.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDrag(const PointerEventData& e) = 0;
};

}  // namespace gs
