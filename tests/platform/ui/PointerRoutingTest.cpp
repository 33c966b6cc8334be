/*
 * Each test places graphics on canvases, sends pointer events through the Input queue or clicks by
 * object path, and runs an engine frame so the event system picks a target and calls its handlers.
 * Probes attached to the objects write "tag.event" strings into the fixture's one `events` log, so
 * comparing that list checks the target, the kinds of event and their order at once. Tests with
 * several phases clear the log in between. The last test leaves input aside and compares the order
 * in which canvases enter the render queue.
 */
#include "UiFixture.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderQueue.h"
#include "platform/ui/Button.h"

using namespace gs;
using namespace gs::test;

namespace {

using Strings = std::vector<std::string>;

class PointerRoutingTest : public UiTest {
protected:
    // Both events are queued before the single frame, so press and release arrive together. The
    // fixture's down() and up() run a frame for each event instead.
    void tap(float x, float y) {
        Input::pushPointer({PointerEvent::Kind::Down, {x, y}});
        Input::pushPointer({PointerEvent::Kind::Up, {x, y}});
        engine.frame(kFrame);
    }
};

// The two panels cover the same 400x400 area, so position cannot decide and only the canvas
// sorting picks the receiver.
TEST_F(PointerRoutingTest, TheCanvasWithTheHighestSortingGetsThePointer) {
    GameObject* back = makeCanvas("Back", 0);
    GameObject* front = makeCanvas("Front", 5);
    probe(&makeGraphic("Panel", back, {0, 0, 400, 400})->gameObject(), "back");
    probe(&makeGraphic("Panel", front, {0, 0, 400, 400})->gameObject(), "front");

    tap(100, 100);
    EXPECT_EQ(events, (Strings{"front.down", "front.up", "front.click"}));

    events.clear();
    // Order -1 is below the 0 of the back canvas, so the same point changes owner on the next
    // frame without rebuilding anything.
    front->getComponent<Canvas>()->setSortingOrder(-1);
    tap(100, 100);
    EXPECT_EQ(events, (Strings{"back.down", "back.up", "back.click"}));

    // A higher sorting layer wins whatever the orders say.
    events.clear();
    // Front still has order -1 here, so only its layer can explain the win. "Top" comes after
    // "Default" in the names that SetUp sets.
    front->getComponent<Canvas>()->setSortingLayerName("Top");
    tap(100, 100);
    EXPECT_EQ(events, (Strings{"front.down", "front.up", "front.click"}));

    // Outside both panels nothing is hit.
    events.clear();
    // The point is on the 800x600 screen but beyond the 400x400 panels, so lying on the screen is
    // not enough for a hit.
    tap(600, 500);
    EXPECT_TRUE(events.empty());
}

// Under spans 0 to 200 and Over 100 to 300 on both axes. The tap at 150 is inside both and goes to
// the later sibling, while the tap at 50 is inside Under alone.
TEST_F(PointerRoutingTest, WithinACanvasTheGraphicDrawnLastIsOnTop) {
    GameObject* canvas = makeCanvas("Canvas", 0);
    Image* under = makeGraphic("Under", canvas, {0, 0, 200, 200});
    Image* over = makeGraphic("Over", canvas, {100, 100, 200, 200});
    probe(&under->gameObject(), "under");
    probe(&over->gameObject(), "over");

    tap(150, 150);
    tap(50, 50);
    EXPECT_EQ(events, (Strings{"over.down", "over.up", "over.click", "under.down", "under.up",
                               "under.click"}));

    // Targets that are not raycast targets, inactive or disabled let the pointer through.
    const auto cases = {
        +[](Image& g) { g.raycastTarget = false; },
        +[](Image& g) { g.gameObject().setActive(false); },
        +[](Image& g) { g.setEnabled(false); },
    };
    // The lambdas capture nothing, and the unary plus turns each into a plain function pointer,
    // which gives the list the single element type that `auto` needs.
    for (auto switchOff : cases) {
        events.clear();
        switchOff(*over);
        tap(150, 150);
        EXPECT_EQ(events, (Strings{"under.down", "under.up", "under.click"}));
        // All three switches are put back whichever one was used, so each case tests one cause
        // alone.
        over->raycastTarget = true;
        over->gameObject().setActive(true);
        over->setEnabled(true);
    }
}

// The button is a bare box with a probe but no graphic. The point (20, 20) is inside the label,
// which spans 10 to 60 on both axes, so the hit starts at the label and has to climb to its parent
// to find a handler.
TEST_F(PointerRoutingTest, EventsBubbleToTheNearestHandlerAbove) {
    GameObject* canvas = makeCanvas("Canvas", 0);
    GameObject* button = makeBox("Button", canvas, {0, 0, 200, 100});
    probe(button, "button");
    makeGraphic("Label", button, {10, 10, 50, 50});  // no handler of its own

    tap(20, 20);
    EXPECT_EQ(events, (Strings{"button.down", "button.up", "button.click"}));
}

TEST_F(PointerRoutingTest, ACanvasWithoutRaycasterTakesNoTouches) {
    GameObject* back = makeCanvas("Back", 0);
    GameObject* front = makeCanvas("Front", 5);
    probe(&makeGraphic("Panel", back, {0, 0, 400, 400})->gameObject(), "back");
    probe(&makeGraphic("Panel", front, {0, 0, 400, 400})->gameObject(), "front");
    // Only the raycaster is switched off. The canvas itself stays enabled with its higher order 5,
    // which shows that sorting alone does not claim a pointer.
    front->getComponent<GraphicRaycaster>()->setEnabled(false);

    tap(100, 100);
    EXPECT_EQ(events, (Strings{"back.down", "back.up", "back.click"}));
}

TEST_F(PointerRoutingTest, ANestedCanvasThatOverridesSortingRoutesByItsOwnOrder) {
    GameObject* root = makeCanvas("Root", 0);
    GameObject* popup = makeCanvas("Popup", 10, root);
    popup->getComponent<Canvas>()->setOverrideSorting(true);
    // Drawn first in the hierarchy, yet on top through its own order.
    probe(&makeGraphic("Panel", popup, {0, 0, 300, 300})->gameObject(), "popup");
    // Cover is created after the popup under the same root, so by hierarchy it would be on top.
    // The popup can win only through its order 10.
    probe(&makeGraphic("Cover", root, {0, 0, 300, 300})->gameObject(), "cover");

    tap(50, 50);
    EXPECT_EQ(events, (Strings{"popup.down", "popup.up", "popup.click"}));

    events.clear();
    // Order 10 stays set but no longer counts, and the later sibling gets the tap.
    popup->getComponent<Canvas>()->setOverrideSorting(false);
    tap(50, 50);
    EXPECT_EQ(events, (Strings{"cover.down", "cover.up", "cover.click"}));
}

// A spans x from 0 to 100 and B from 200 to 300, so x = 150 is in the gap and x = 250 is over B.
// Drags and the up stay with the pressed object, and B gets nothing. A click also needs the
// release to be over that object.
TEST_F(PointerRoutingTest, DragsFollowThePressAfterThePointerLeavesItsArea) {
    GameObject* canvas = makeCanvas("Canvas", 0);
    PointerProbe* a = probe(&makeGraphic("A", canvas, {0, 0, 100, 100})->gameObject(), "a");
    probe(&makeGraphic("B", canvas, {200, 0, 100, 100})->gameObject(), "b");

    down(50, 50);
    drag(150, 50);  // over nothing
    drag(250, 50);  // over B
    up(250, 50);
    EXPECT_EQ(events, (Strings{"a.down", "a.drag", "a.drag", "a.up"}))
        << "no click: the press ended over another object";
    // This one is an assertion that stops the test, because the next line indexes the second
    // element.
    ASSERT_EQ(a->dragPositions.size(), 2u);
    // The handler gets the pointer's real position, even though it lies outside A.
    EXPECT_EQ(a->dragPositions[1], (Vec2{250, 50}));

    // Coming back before the up makes it a click again.
    events.clear();
    // The pointer visits B again but is released at (60, 40), inside A, so where it went in
    // between does not cancel the click.
    down(50, 50);
    drag(250, 50);
    drag(60, 40);
    up(60, 40);
    EXPECT_EQ(events, (Strings{"a.down", "a.drag", "a.drag", "a.up", "a.click"}));
}

// The target is chosen at the down. The later drag and up are inside A, yet A gets nothing,
// because the press at (500, 500) hit no object.
TEST_F(PointerRoutingTest, APressThatStartsOverNothingDragsNothing) {
    GameObject* canvas = makeCanvas("Canvas", 0);
    probe(&makeGraphic("A", canvas, {0, 0, 100, 100})->gameObject(), "a");

    down(500, 500);
    drag(50, 50);
    up(50, 50);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(eventSystem.pressedObject(), nullptr);
}

TEST_F(PointerRoutingTest, EventsOfOneFrameRunInOrderAndALostUpEndsThePress) {
    GameObject* canvas = makeCanvas("Canvas", 0);
    probe(&makeGraphic("A", canvas, {0, 0, 100, 100})->gameObject(), "a");
    probe(&makeGraphic("B", canvas, {200, 0, 100, 100})->gameObject(), "b");

    // All four events wait in the queue and are handled in one frame. The first press was last at
    // (20, 20), still inside A, so ending it there also yields a click, and this comes before B's
    // down.
    Input::pushPointer({PointerEvent::Kind::Down, {10, 10}});
    Input::pushPointer({PointerEvent::Kind::Drag, {20, 20}});
    // The platform lost the up: the next down ends the first press where it last was.
    Input::pushPointer({PointerEvent::Kind::Down, {210, 10}});
    Input::pushPointer({PointerEvent::Kind::Up, {210, 10}});
    engine.frame(kFrame);
    EXPECT_EQ(events,
              (Strings{"a.down", "a.drag", "a.up", "a.click", "b.down", "b.up", "b.click"}));
}

TEST_F(PointerRoutingTest, ScriptedClicksPressTheButtonAtAPath) {
    GameObject* canvas = makeCanvas("Menu", 0);
    GameObject* panel = makeBox("Panel", canvas, {0, 0, 400, 300});
    Button* ok = makeGraphic("OK", panel, {10, 10, 100, 40})->gameObject().addComponent<Button>();
    int clicks = 0;
    // The listener refers to a local variable while the button lives on in the engine, so no frame
    // may press the button once the test body has returned.
    ok->onClick.add([&] { ++clicks; });

    // A scripted click goes through the same queue as pointer events, so it takes effect in the
    // next frame and needs no screen position.
    Input::pushClick("Menu/Panel/OK");
    engine.frame(kFrame);
    EXPECT_EQ(clicks, 1);

    ok->interactable = false;
    Input::pushClick("Menu/Panel/OK");
    engine.frame(kFrame);
    EXPECT_EQ(clicks, 1) << "a button that is not interactable ignores clicks";

    // The capture has to exist before the calls whose lines it checks. Calling click() directly,
    // not through the queue, gives its result at once.
    log::Capture logs;
    EXPECT_FALSE(eventSystem.click("Menu/Panel/Missing"));
    EXPECT_TRUE(logs.contains("ui click: no active object at 'Menu/Panel/Missing'"));
    // Panel exists, but neither it nor the canvas above it has a click handler, so this fails for
    // another reason than the missing path does.
    EXPECT_FALSE(eventSystem.click("Menu/Panel"));
    EXPECT_TRUE(logs.contains("ui click: nothing at 'Menu/Panel' takes clicks"));
}

TEST_F(PointerRoutingTest, AButtonClickedByPointerRunsItsListeners) {
    GameObject* canvas = makeCanvas("Canvas", 0);
    Button* b = makeGraphic("Play", canvas, {0, 0, 100, 100})->gameObject().addComponent<Button>();
    int clicks = 0;
    b->onClick.add([&] { ++clicks; });
    tap(50, 50);
    EXPECT_EQ(clicks, 1);
    // The press is inside the 100x100 button and the release at (150, 150) is not, so the count
    // stays at 1.
    down(50, 50);
    up(150, 150);
    EXPECT_EQ(clicks, 1) << "released outside";
}

}  // namespace

namespace {

// Reads the pointer itself, as the steering area's handlers do.
class PositionReader : public Behaviour, public PointerDownHandler, public DragHandler {
    GS_COMPONENT(PositionReader)
public:
    // Positions in call order, with z at 0 because pointer events have only two coordinates.
    std::vector<Vec3> seen;
    void onPointerDown(const PointerEventData&) override {
        seen.push_back(Input::pointerPosition());
    }
    void onDrag(const PointerEventData&) override { seen.push_back(Input::pointerPosition()); }
};

}  // namespace

// If Input moved to the newest event before the handlers ran, all three entries would read (50,
// 60). The test needs the position to advance together with each event.
TEST_F(PointerRoutingTest, AHandlerReadingThePointerSeesItsOwnEventsPosition) {
    GameObject* canvas = makeCanvas("Canvas", 0);
    auto* reader =
        makeGraphic("Area", canvas, {0, 0, 300, 300})->gameObject().addComponent<PositionReader>();
    // A down and two drags in one frame: each handler call must see its own event's point.
    Input::pushPointer({PointerEvent::Kind::Down, {10, 20}});
    Input::pushPointer({PointerEvent::Kind::Drag, {30, 40}});
    Input::pushPointer({PointerEvent::Kind::Drag, {50, 60}});
    engine.frame(kFrame);
    EXPECT_EQ(reader->seen, (std::vector<Vec3>{{10, 20, 0}, {30, 40, 0}, {50, 60, 0}}));
    EXPECT_EQ(Input::pointerPosition(), (Vec3{50, 60, 0})) << "after the frame: the last event";
}

// A HUD in a template cannot name the scene's camera; following the main camera puts it in the
// same sorting as a dialog that was given that camera, so the dialog's higher order covers it.
TEST_F(PointerRoutingTest, ACanvasFollowingTheMainCameraSortsWithCameraCanvases) {
    GameObject* cam = engine.world().createObject("Main Camera");
    Camera* camera = cam->addComponent<Camera>();
    camera->isMain = true;
    GameObject* hud = makeCanvas("HUD", 2);
    hud->getComponent<Canvas>()->followMainCamera = true;
    GameObject* dialog = makeCanvas("Dialog", 10);
    dialog->getComponent<Canvas>()->setRenderCamera(camera);
    // The HUD was never given a camera, so this one can only come from following the main camera.
    EXPECT_EQ(hud->getComponent<Canvas>()->renderCamera(), camera);

    std::vector<std::string> order;
    // Items whose layer is not a Canvas give a null cast and are skipped, which leaves the canvas
    // names in queue order. A later entry is drawn over an earlier one.
    for (const RenderItem& item : RenderQueue::build(engine.world(), {0, 0, 0}).items)
        if (auto* c = dynamic_cast<Canvas*>(item.layer))
            order.push_back(c->gameObject().name());
    EXPECT_EQ(order, (std::vector<std::string>{"HUD", "Dialog"}));
}
