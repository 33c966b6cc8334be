// The window's events as the engine's input: platform events are pushed into SDL's queue of
// an offscreen window and read back from Input and the engine's lifecycle calls.

#include "GlTestSupport.h"

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/engine/Engine.h"

#include <SDL2/SDL.h>

using namespace gs;
using namespace gs::test;

namespace {

constexpr int kWidth = 200, kHeight = 150;

// Keeps focus and pause calls in one list, so a test can check their order across both kinds and
// that none came twice.
class LifecycleProbe : public Behaviour {
    GS_COMPONENT(LifecycleProbe)
public:
    LifecycleProbe() = default;
    LifecycleProbe(const LifecycleProbe&) = default;
    std::vector<std::string> calls;
    void onApplicationPause(bool p) override { calls.push_back(p ? "pause" : "resume"); }
    void onApplicationFocus(bool f) override { calls.push_back(f ? "focus" : "blur"); }
};

struct Seen {
    PointerEvent::Kind kind;
    Vec2 position;
    // Positions may differ by less than 0.01, since touches arrive as fractions of the window and
    // are scaled in floating point.
    bool operator==(const Seen& o) const {
        return kind == o.kind && std::fabs(position.x - o.position.x) < 0.01f &&
               std::fabs(position.y - o.position.y) < 0.01f;
    }
};

// Lets gtest print a failed comparison in readable form. The names are picked by the enum's value,
// so the array must stay in the order of PointerEvent::Kind.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    const char* names[] = {"down", "drag", "up"};
    return out << names[static_cast<int>(s.kind)] << "(" << s.position.x << ", " << s.position.y
               << ")";
}

class WindowTest : public testing::Test {
protected:
    // The window is shared by the tests while the engine is new for each one. Events left in SDL's
    // queue by window creation or an earlier test would otherwise turn up as this test's input, so
    // they are flushed first. One frame then runs with the probe in place before any event is
    // pushed.
    void SetUp() override {
        window = GlContext::shared(kWidth, kHeight).window();
        ASSERT_NE(window, nullptr) << GlContext::shared(kWidth, kHeight).error();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        probe = engine.world().createObject("Probe")->addComponent<LifecycleProbe>();
        engine.frame(1.0 / 60);
    }

    // SDL copies the event into its queue, so passing the address of a local is fine.
    void push(SDL_Event e) { SDL_PushEvent(&e); }
    // SDL_Event is a union, so the fields to fill depend on the type: motion and button events
    // keep their position in different members. `which` names the device, and SDL_TOUCH_MOUSEID
    // there marks a mouse event that SDL made from a touch.
    void mouse(Uint32 type, int x, int y, SDL_TouchID which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = static_cast<Uint32>(which);
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.which = static_cast<Uint32>(which);
        }
        push(e);
    }
    // x and y are fractions of the window from 0 to 1, with y counted down from the top as SDL
    // reports touches, unlike the pixels that mouse() takes.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    void key(SDL_Keycode sym, SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        push(e);
    }
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }

    // Pumps the queue and runs a frame, returning the pointer events that frame saw.
    std::vector<Seen> frame() {
        // Pumping comes before the frame so that the frame sees the events pushed since the last
        // one. The result is kept for the quit check.
        open = window->pumpEvents(engine);
        engine.frame(1.0 / 60);
        std::vector<Seen> seen;
        for (const PointerEvent& e : Input::pointerEvents())
            seen.push_back({e.kind, e.position});
        return seen;
    }

    // Borrowed from the shared context, which outlives every fixture.
    Window* window = nullptr;
    Engine engine;
    LifecycleProbe* probe = nullptr;
    bool open = true;
};

using K = PointerEvent::Kind;

// SDL counts y from the top and the engine from the bottom, so a press at y 20 in the 150 high
// window is expected at 130. Press, move and release all fall within one frame and still have to
// come out as three events in order, with the pointer no longer held afterwards.
TEST_F(WindowTest, MouseDragsAsOneFingerWithTheOriginAtTheLowerLeft) {
    mouse(SDL_MOUSEMOTION, 5, 5);  // not pressed: nothing
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouse(SDL_MOUSEMOTION, 30, 40);
    mouse(SDL_MOUSEBUTTONUP, 30, 40);
    EXPECT_EQ(frame(), (std::vector<Seen>{{K::Down, {10, kHeight - 20.0f}},
                                          {K::Drag, {30, kHeight - 40.0f}},
                                          {K::Up, {30, kHeight - 40.0f}}}));
    EXPECT_FALSE(Input::pointerHeld());
}

TEST_F(WindowTest, TheFirstTouchIsTheFingerAndOthersAreIgnoredUntilItLifts) {
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);
    finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f);
    mouse(SDL_MOUSEBUTTONDOWN, 1, 1);  // a mouse while the finger is down
    finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f);
    finger(SDL_FINGERUP, 8, 0.2f, 0.2f);
    finger(SDL_FINGERUP, 7, 0.75f, 0.5f);
    // Only finger 7 shows up. Its press at (0.5, 0.25) in the 200 by 150 window becomes x 100 and
    // y 150 - 37.5 = 112.5, and its move to (0.75, 0.5) becomes (150, 75).
    EXPECT_EQ(frame(), (std::vector<Seen>{
                           {K::Down, {100, 112.5f}}, {K::Drag, {150, 75}}, {K::Up, {150, 75}}}));

    // Touches SDL reports again as mouse events are not pressed twice.
    mouse(SDL_MOUSEBUTTONDOWN, 3, 3, SDL_TOUCH_MOUSEID);
    EXPECT_TRUE(frame().empty());
}

TEST_F(WindowTest, EscapeAndTheAndroidBackKeyAreTheBackKey) {
    for (auto [sym, code] : {std::pair{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
                             std::pair{SDLK_AC_BACK, SDL_SCANCODE_AC_BACK}}) {
        key(sym, code);
        frame();
        EXPECT_TRUE(Input::backKeyDown());
        key(sym, code, true);  // held down, the key repeats
        frame();
        EXPECT_FALSE(Input::backKeyDown());
    }
    // A key with no part in play: a steering key (WASD, the arrows) would stay held in the
    // window every test here shares and steer the next one's finger.
    key(SDLK_F1, SDL_SCANCODE_F1);
    frame();
    EXPECT_FALSE(Input::backKeyDown());
}

// Losing focus has to end a press by itself, at the pointer's last position, because the real
// release may go to another window. The late release then finds nothing pressed and gives no
// event.
TEST_F(WindowTest, FocusAndMinimisingReachTheGameAndLosingFocusLiftsTheFinger) {
    mouse(SDL_MOUSEBUTTONDOWN, 50, 50);
    frame();
    ASSERT_TRUE(Input::pointerHeld());

    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(frame(), (std::vector<Seen>{{K::Up, {50, kHeight - 50.0f}}}));
    EXPECT_FALSE(Input::pointerHeld());
    // Its release arrives once focus is back; it no longer ends anything.
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    mouse(SDL_MOUSEBUTTONUP, 50, 50);
    EXPECT_TRUE(frame().empty());

    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    frame();
    EXPECT_TRUE(engine.paused());
    EXPECT_TRUE(window->minimised());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    frame();
    EXPECT_FALSE(engine.paused());
    // Four calls in all: minimising and restoring bring a pause and a resume but no focus calls,
    // as the test pushes no focus events with them.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"blur", "focus", "pause", "resume"}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    frame();
    EXPECT_FALSE(open);
}

}  // namespace
