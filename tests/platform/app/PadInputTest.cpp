/*
 * Checks how controller and keyboard input turns into the touch events the game understands. SDL
 * events are pumped into the pad's handle(), which records what is held and may emit events at
 * once, while update() moves a pretend finger once per frame. Both append to the same list, which
 * frame() empties and returns. The stick or arrow keys drag the finger, a trigger or key holds it
 * down, and letting go lifts it.
 */
#include "platform/app/PadInput.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

namespace gs {
namespace {

using Verb = InputScriptEvent::Verb;

// A controller made through SDL's virtual joystick, so no hardware is needed; its rumble
// requests land here.
class PadInputTest : public ::testing::Test {
protected:
    // The finger starts in the middle of this screen, at (640, 360). Full deflection moves it 2.5
    // × 160 = 400 pixels a second.
    static constexpr int kWidth = 1280, kHeight = 720;
    static constexpr float kDpi = 160;

    void SetUp() override {
        // Keeps SDL from using a separate joystick thread, so device changes are handled when the
        // test pumps. It is set before the pad is built, so that it is in place when SDL's
        // joystick support starts.
        SDL_SetHint(SDL_HINT_JOYSTICK_THREAD, "0");
        pad = std::make_unique<PadInput>();
        pump();
    }
    void TearDown() override {
        // Detaching pumps events into the pad, so the pad must still exist at this point; SDL
        // itself is shut down last.
        detach();
        pad.reset();
        SDL_Quit();
    }

    void attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        desc.userdata = this;
        // SDL takes a plain function pointer, so the lambda captures nothing and finds the test
        // object through `userdata`. Returning 0 reports success.
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<PadInputTest*>(self)->rumbles.push_back({low, high});
            return 0;
        };
        index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        // Setting axes and buttons needs an open handle, while detaching needs the device index,
        // so both are kept.
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        pump();
    }
    void detach() {
        // Makes a second call harmless, as when a test has already unplugged the controller and
        // TearDown detaches again.
        if (!joystick)
            return;
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        SDL_JoystickDetachVirtual(index);
        pump();
    }
    void axis(SDL_GameControllerAxis a, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick, a, value);
        pump();
    }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
        pump();
    }
    void key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
        pump();
    }
    // The platform's events through the pad, as the window hands them over.
    void pump() {
        // SDL turns the virtual device's new values into events only on an update. The queue is
        // then drained completely, so a change reaches the pad before axis() or button() returns.
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            pad->handle(e, out);
    }
    std::vector<InputScriptEvent> frame(double seconds = 0.1) {
        pad->update(seconds, kWidth, kHeight, kDpi, out);
        auto taken = std::move(out);
        // A moved-from vector has no guaranteed content, so it is cleared before the next events
        // are collected. The returned list also holds anything handle() added since the previous
        // frame.
        out.clear();
        return taken;
    }

    std::unique_ptr<PadInput> pad;
    SDL_Joystick* joystick = nullptr;
    int index = -1;
    std::vector<InputScriptEvent> out;
    std::vector<std::pair<Uint16, Uint16>> rumbles;
};

TEST_F(PadInputTest, TheLeftStickDragsAFingerFromTheMiddleAtARateProportionalToItsDeflection) {
    attach();
    ASSERT_EQ(pad->connected(), 1u);
    EXPECT_TRUE(frame().empty()) << "a stick at rest puts no finger down";

    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    auto events = frame(0.1);
    // Touching down and moving happen in the same frame: the finger lands in the middle and is
    // dragged at once.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].verb, Verb::Down);
    EXPECT_FLOAT_EQ(events[0].x, 640);
    EXPECT_FLOAT_EQ(events[0].y, 360);
    EXPECT_EQ(events[1].verb, Verb::Drag);
    // Full deflection: 2.5 inches a second, 40 pixels in a tenth of a second at 160 dpi.
    EXPECT_NEAR(events[1].x, 640 + 40, 1e-3);
    EXPECT_NEAR(events[1].y, 360, 1e-3);

    // Half the way past the dead zone up: half the rate, and up on the screen.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    // The dead zone is a fifth of the range, so a deflection of 0.6 gives (0.6 − 0.2) / (1 − 0.2)
    // = 0.5 of full speed, or 20 pixels in 0.1 s. SDL's axis is negative upwards, while the
    // event's y grows upwards.
    axis(SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(-32767 * 0.6));
    events = frame(0.1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].verb, Verb::Drag);
    EXPECT_NEAR(events[0].x, 680, 1e-3);
    EXPECT_NEAR(events[0].y, 360 + 20, 0.01);

    // 2000 of 32767 is about 0.06, well inside the dead zone of 0.2.
    axis(SDL_CONTROLLER_AXIS_LEFTY, 2000);
    events = frame();
    ASSERT_EQ(events.size(), 1u) << "inside the dead zone the stick is at rest";
    EXPECT_EQ(events[0].verb, Verb::Up);
    EXPECT_FALSE(pad->fingerDown());
}

TEST_F(PadInputTest, TriggerAndAHoldTheFingerDownBAndStartAreTheBackKey) {
    attach();
    button(SDL_CONTROLLER_BUTTON_A, true);
    auto events = frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].verb, Verb::Down);
    EXPECT_TRUE(frame().empty()) << "held still: no drags";
    button(SDL_CONTROLLER_BUTTON_A, false);
    // at() throws on an empty list, so a missing event fails the test instead of reading past the
    // end.
    EXPECT_EQ(frame().at(0).verb, Verb::Up);

    // The virtual device's trigger is a whole axis: its lowest value is the trigger at rest.
    auto trigger = [&](float pulled) {
        // Maps a pull of 0 to -32768 and of 1 to 32767; a pull of 0.3 gives about -13107, which is
        // still below the firing point.
        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, static_cast<Sint16>(-32768 + pulled * 65535));
    };
    trigger(0.3f);
    EXPECT_TRUE(frame().empty()) << "a trigger touched lightly does not fire";
    trigger(0.9f);
    EXPECT_EQ(frame().at(0).verb, Verb::Down);
    trigger(0);
    EXPECT_EQ(frame().at(0).verb, Verb::Up);

    for (auto b : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START}) {
        button(b, true);
        button(b, false);
    }
    // Read from the list without running a frame, because the back key is emitted as the button
    // event is handled. Two presses and two releases give two events, so a release adds nothing.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].verb, Verb::Back);
    EXPECT_EQ(out[1].verb, Verb::Back);
}

TEST_F(PadInputTest, ControllersComeAndGoAndOneUnpluggedMidTurnLiftsTheFinger) {
    EXPECT_EQ(pad->connected(), 0u);
    attach();
    EXPECT_EQ(pad->connected(), 1u);
    axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    frame();
    EXPECT_TRUE(pad->fingerDown());
    detach();
    EXPECT_EQ(pad->connected(), 0u);
    // The finger is lifted by the next update and not by the removal itself, so the game still
    // gets its Up although no controller is left.
    const auto events = frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].verb, Verb::Up);
    attach();
    EXPECT_EQ(pad->connected(), 1u) << "plugged in again";
}

TEST_F(PadInputTest, AtTheScreensEdgeTheFingerComesDownInTheMiddleAgain) {
    attach();
    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    frame(0.1);
    std::vector<InputScriptEvent> events;
    // The finger is at 680 after the first frame and gains 40 a frame, so it needs 15 frames to
    // reach 1280; 20 are enough to see it start over. The events are joined into one list, so an
    // Up and a Down from neighbouring frames still stand next to each other.
    for (int i = 0; i < 20; ++i)
        for (const auto& e : frame(0.1))
            events.push_back(e);
    bool recentred = false;
    for (size_t i = 1; i < events.size(); ++i)
        if (events[i - 1].verb == Verb::Up && events[i].verb == Verb::Down) {
            recentred = true;
            EXPECT_FLOAT_EQ(events[i].x, 640);
        }
    EXPECT_TRUE(recentred);
    for (const auto& e : events)
        EXPECT_LE(e.x, kWidth);
}

TEST_F(PadInputTest, ArrowKeysWasdAndSpaceSteerAndFireAsTheStickAndTheTriggerDo) {
    // No controller is attached in this test: the keys work alone and count as full deflection, 40
    // pixels in 0.1 s.
    key(SDL_SCANCODE_RIGHT, true);
    auto events = frame(0.1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NEAR(events[1].x, 680, 1e-3);
    key(SDL_SCANCODE_RIGHT, false);
    key(SDL_SCANCODE_W, true);
    events = frame(0.1);
    // The switch from right to up happens between two frames, so the finger stays down and only
    // drags.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].y, 400, 1e-3) << "W is up";
    key(SDL_SCANCODE_W, false);
    EXPECT_EQ(frame().at(0).verb, Verb::Up);
    key(SDL_SCANCODE_SPACE, true);
    EXPECT_EQ(frame().at(0).verb, Verb::Down);
    key(SDL_SCANCODE_SPACE, false);
    EXPECT_EQ(frame().at(0).verb, Verb::Up);
}

TEST_F(PadInputTest, ARumbleReachesEveryConnectedController) {
    attach();
    pad->rumble(0.5f, 0.2);
    SDL_JoystickUpdate();
    ASSERT_EQ(rumbles.size(), 1u);
    // A strength of 0.5 becomes half of SDL's 16-bit range, about 32767, and both motors get the
    // same value.
    EXPECT_NEAR(rumbles[0].first, 0xFFFF / 2, 1);
    EXPECT_EQ(rumbles[0].first, rumbles[0].second);
}

}  // namespace
}  // namespace gs
