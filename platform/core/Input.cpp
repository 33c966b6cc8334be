/*
 * Buffers input in two stages: the push calls fill pending slots, and beginFrame moves them into
 * the current ones that the getters read. Input that arrives after beginFrame therefore waits for
 * the next frame.
 */
#include "platform/core/Input.h"

#include "platform/core/Context.h"

namespace gs {

namespace {

InputState& state() {
    return service<InputState>();
}

}  // namespace

void Input::pushPointer(PointerEvent e) {
    state().pending.push_back(e);
}
void Input::pushClick(std::string path) {
    state().pendingClicks.push_back(std::move(path));
}
void Input::pressBackKey() {
    state().backPending = true;
}

void Input::beginFrame() {
    // Each swap hands over the pending list and leaves an empty one behind, so nothing is
    // delivered twice.
    InputState& s = state();
    s.current.clear();
    s.current.swap(s.pending);
    s.currentClicks.clear();
    s.currentClicks.swap(s.pendingClicks);
    s.backNow = s.backPending;
    s.backPending = false;
    // Replayed in order, so the last event wins: Down then Up in one frame ends with held false,
    // though both events stay in current.
    for (const PointerEvent& e : s.current) {
        s.position = e.position;
        if (e.kind == PointerEvent::Kind::Down)
            s.held = true;
        if (e.kind == PointerEvent::Kind::Up)
            s.held = false;
    }
}

const std::vector<PointerEvent>& Input::pointerEvents() {
    return state().current;
}
const std::vector<std::string>& Input::clicks() {
    return state().currentClicks;
}
Vec3 Input::pointerPosition() {
    const InputState& s = state();
    Vec2 p = s.dispatching ? s.dispatchPosition : s.position;
    return {p.x, p.y, 0};
}

void Input::beginDispatch(Vec2 position) {
    state().dispatching = true;
    state().dispatchPosition = position;
}

void Input::endDispatch() {
    state().dispatching = false;
}
bool Input::pointerHeld() {
    return state().held;
}
bool Input::backKeyDown() {
    return state().backNow;
}

}  // namespace gs
