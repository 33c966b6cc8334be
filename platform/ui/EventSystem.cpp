/*
 * Turns queued pointer events and scripted clicks into calls on handler components. Input passes
 * each pointer event to process, which hands it to down, drag or up; these share one Press, filled
 * at the down and cleared at the up. A target is found by raycasting for the topmost graphic, then
 * walking up its parents to the nearest object with an enabled handler of the wanted kind.
 * Handlers may change the scene while they run, so the press keeps Refs and is set or cleared
 * before they are called.
 */
#include "platform/ui/EventSystem.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace gs {

namespace {

template <class H>
bool hasHandler(const GameObject& o) {
    for (size_t i = 0; i < o.componentCount(); ++i) {
        Component& c = o.component(i);
        if (c.isRemoved() || !componentCast<H>(&c))
            continue;
        // The enabled state belongs to Behaviour, not to the handler interface, so a component
        // needs both casts to count.
        if (auto* b = componentCast<Behaviour>(&c); b && b->isActiveAndEnabled())
            return true;
    }
    return false;
}

// The object at or above `start` that has an enabled handler of kind H.
template <class H>
GameObject* handlerObject(GameObject* start) {
    for (GameObject* o = start; o; o = o->parentObject())
        if (hasHandler<H>(*o))
            return o;
    return nullptr;
}

// Calls every enabled handler of kind H on the object. The handlers are taken first, so one
// that adds or removes components does not upset the walk, and one removed or switched off
// by an earlier handler is skipped.
template <class H, class F>
void send(GameObject* target, F&& call) {
    if (!target)
        return;
    std::vector<Ref<Behaviour>> handlers;
    for (size_t i = 0; i < target->componentCount(); ++i) {
        Component& c = target->component(i);
        if (c.isRemoved() || !componentCast<H>(&c))
            continue;
        if (auto* b = componentCast<Behaviour>(&c))
            handlers.emplace_back(b);
    }
    for (const Ref<Behaviour>& h : handlers) {
        Behaviour* b = h.get();
        if (b && !b->isRemoved() && b->isActiveAndEnabled())
            call(*componentCast<H>(b));
    }
}

}  // namespace

EventSystem::EventSystem(Engine& engine)
    : joined(engine.addSystem(*this)), offered(engine.provide<EventSystem>(*this)) {}

// The two token members undo the registrations as they are destroyed, the service first because it
// is declared last.
EventSystem::~EventSystem() = default;

void EventSystem::input() {
    for (const PointerEvent& e : Input::pointerEvents())
        process(e);
    for (const std::string& path : Input::clicks())
        click(path);
}

void EventSystem::process(const PointerEvent& e) {
    // Pairs with endDispatch below; a return added inside the switch would leave the dispatch
    // open.
    Input::beginDispatch(e.position);
    switch (e.kind) {
        case PointerEvent::Kind::Down:
            down(e.position);
            break;
        case PointerEvent::Kind::Drag:
            drag(e.position);
            break;
        case PointerEvent::Kind::Up:
            up(e.position);
            break;
    }
    Input::endDispatch();
}

std::vector<RaycastResult> EventSystem::raycastAll(Vec2 screenPoint) const {
    std::vector<RaycastResult> hits;
    for (GraphicRaycaster* r : service<World>().findAll<GraphicRaycaster>())
        r->raycast(screenPoint, hits);
    // Each key sorts from high to low, and a later key counts only when the earlier ones tie:
    // layer 1 with order 0 comes before layer 0 with order 50. Full ties keep the order in which
    // the raycasters appended them.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingLayer != b.sortingLayer)
            return a.sortingLayer > b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
    return hits;
}

GameObject* EventSystem::topmost(Vec2 screenPoint) const {
    auto hits = raycastAll(screenPoint);
    return hits.empty() ? nullptr : &hits.front().graphic->gameObject();
}

// Reads the current press, so call it before lastPosition moves on or the press is cleared;
// otherwise delta and the press objects are lost.
PointerEventData EventSystem::eventData(Vec2 position, GameObject* hovered) const {
    PointerEventData d;
    d.position = position;
    d.pressPosition = press.pressPosition;
    d.delta = position - press.lastPosition;
    d.hovered = hovered;
    d.pressed = press.pressed;
    d.dragged = press.dragHandler;
    return d;
}

void EventSystem::down(Vec2 position) {
    // A down while a press is going on means its up was lost: end that press first.
    if (press.active)
        up(press.lastPosition);
    // Looked up only after the lost press has ended, since its handlers may have changed what lies
    // under the pointer.
    GameObject* hit = topmost(position);
    GameObject* downHandler = handlerObject<PointerDownHandler>(hit);
    press = Press{};
    press.active = true;
    press.pressPosition = press.lastPosition = position;
    press.clickHandler = handlerObject<PointerClickHandler>(hit);
    press.dragHandler = handlerObject<DragHandler>(hit);
    // With no down handler, the object that takes clicks counts as pressed, so it still gets the
    // up and pressedObject reports it.
    press.pressed = downHandler ? downHandler : press.clickHandler.get();
    const PointerEventData d = eventData(position, hit);
    send<PointerDownHandler>(downHandler, [&](PointerDownHandler& h) { h.onPointerDown(d); });
}

void EventSystem::drag(Vec2 position) {
    if (!press.active)
        return;
    // Built before lastPosition is updated, so delta is the step since the previous event: from
    // (100, 50) to (104, 50) it is (4, 0). The hit only fills in the hovered object; it does not
    // choose who receives the drag.
    const PointerEventData d = eventData(position, topmost(position));
    press.lastPosition = position;
    send<DragHandler>(press.dragHandler.get(), [&](DragHandler& h) { h.onDrag(d); });
}

void EventSystem::up(Vec2 position) {
    if (!press.active)
        return;
    GameObject* hit = topmost(position);
    const PointerEventData d = eventData(position, hit);
    // The press is copied and cleared before any handler runs, so during onPointerUp and
    // onPointerClick pressedObject is already null. The event data above had to be built first, as
    // it reads the press.
    const Press ended = press;
    press = Press{};
    send<PointerUpHandler>(ended.pressed.get(), [&](PointerUpHandler& h) { h.onPointerUp(d); });
    GameObject* clickHandler = ended.clickHandler.get();
    // Compares handler objects, not the graphics hit, so pressing a button's label and releasing
    // on its icon still clicks. The search runs after the up handlers, so a click handler they
    // switched off gets no click.
    if (clickHandler && handlerObject<PointerClickHandler>(hit) == clickHandler)
        send<PointerClickHandler>(clickHandler,
                                  [&](PointerClickHandler& h) { h.onPointerClick(d); });
}

// Sends only the click, with no down or up, and leaves any press in progress alone. There is no
// raycast either, so an object covered by another can still be clicked.
bool EventSystem::click(std::string_view path) {
    GameObject* target = service<World>().findByPath(path);
    if (!target || !target->activeInHierarchy()) {
        log::warn("ui click: no active object at '{}'", path);
        return false;
    }
    GameObject* handler = handlerObject<PointerClickHandler>(target);
    if (!handler) {
        log::warn("ui click: nothing at '{}' takes clicks", path);
        return false;
    }
    PointerEventData d;
    // Without a RectTransform the position keeps its default value.
    if (auto* rt = target->getComponent<RectTransform>())
        d.position = rt->screenRect().center();
    d.pressPosition = d.position;
    d.hovered = target;
    d.pressed = handler;
    send<PointerClickHandler>(handler, [&](PointerClickHandler& h) { h.onPointerClick(d); });
    return true;
}

}  // namespace gs
