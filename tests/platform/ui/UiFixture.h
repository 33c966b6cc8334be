/*
 * Tests build a canvas, put boxes or graphics under it and attach probes. The pointer helpers then
 * queue an event and run a frame, in which the event system calls the probes and they append to
 * the `events` log of the fixture. Screen size and sorting layers are global state, set before
 * each test and put back after it, so a subclass that overrides SetUp or TearDown has to call the
 * base version.
 */
#pragma once

// A headless engine with the UI event system, an 800x600 screen and helpers that build
// canvases and graphics placed in screen pixels.

#include "platform/core/Input.h"
#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingLayers.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gs::test {

// Writes every pointer event it gets into a shared log as "tag.event".
class PointerProbe : public Behaviour,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public DragHandler {
    GS_COMPONENT(PointerProbe)
public:
    PointerProbe() = default;
    PointerProbe(const PointerProbe&) = default;

    // Not owned. While it is null the probe stays silent, though it still records drag positions.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    // One entry per drag, in the order received, as the event reports it and not relative to the
    // object.
    std::vector<Vec2> dragPositions;

    void onPointerDown(const PointerEventData&) override { note("down"); }
    void onPointerUp(const PointerEventData&) override { note("up"); }
    void onPointerClick(const PointerEventData&) override { note("click"); }
    void onDrag(const PointerEventData& e) override {
        dragPositions.push_back(e.position);
        note("drag");
    }

private:
    void note(const char* what) {
        if (log)
            log->push_back(tag + "." + what);
    }
};

class UiTest : public testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    // The layer names run from lowest to highest, so a canvas in "Top" sorts above one in
    // "Default" whatever their orders are.
    void SetUp() override {
        Screen::setSize(800, 600);
        SortingLayers::setNames({"Default", "Top"});
    }
    void TearDown() override {
        SortingLayers::reset();
        Screen::setSize(1280, 720);
    }

    // Without a parent this makes a root canvas. The raycaster is what lets its graphics receive
    // the pointer.
    GameObject* makeCanvas(const std::string& name, int order, GameObject* parent = nullptr) {
        GameObject* o = engine.world().createObject(name, parent);
        auto* rt = o->addComponent<RectTransform>();
        // A nested canvas fills its parent.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        Canvas* c = o->addComponent<Canvas>();
        c->setSortingOrder(order);
        o->addComponent<GraphicRaycaster>();
        return o;
    }

    // A UI object whose rectangle is (x, y, w, h) in its parent's rectangle, measured from
    // the parent's lower-left corner.
    GameObject* makeBox(const std::string& name, GameObject* parent, Rect r) {
        GameObject* o = engine.world().createObject(name, parent);
        auto* rt = o->addComponent<RectTransform>();
        // With both anchors on one point, sizeDelta is the plain size, and with the pivot at the
        // lower-left corner the anchored position is that corner. The rectangle {10, 10, 100, 40}
        // therefore spans x from 10 to 110 and y from 10 to 50 of the parent.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->sizeDelta = r.size();
        rt->setAnchoredPosition({r.x, r.y});
        return o;
    }

    template <class G = Image>
    G* makeGraphic(const std::string& name, GameObject* parent, Rect r) {
        return makeBox(name, parent, r)->template addComponent<G>();
    }

    // Handlers are found on the object itself or above it, so a probe on a parent also hears hits
    // on children that have no handler.
    PointerProbe* probe(GameObject* o, const std::string& tag) {
        auto* p = o->addComponent<PointerProbe>();
        p->log = &events;
        p->tag = tag;
        return p;
    }

    // One event and one frame per call. To put several events into the same frame, push them to
    // Input directly and run the frame once.
    void pointer(PointerEvent::Kind kind, float x, float y) {
        Input::pushPointer({kind, {x, y}});
        engine.frame(kFrame);
    }
    void down(float x, float y) { pointer(PointerEvent::Kind::Down, x, y); }
    void drag(float x, float y) { pointer(PointerEvent::Kind::Drag, x, y); }
    void up(float x, float y) { pointer(PointerEvent::Kind::Up, x, y); }

    Engine engine;
    // Built from the engine, so it has to be declared after it. Members are destroyed in reverse
    // order, which also ends it first.
    EventSystem eventSystem{engine};
    std::vector<std::string> events;
};

}  // namespace gs::test
