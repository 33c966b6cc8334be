#pragma once

// Game controllers and the keyboard as one more finger. The left stick (or the arrow keys and
// WASD) puts the finger down in the middle of the screen and drags it at a rate proportional
// to the stick; the right trigger, A (or Space) hold it down where it is, which fires as a held
// finger does. B and Start are the back key (with no dialog open, that opens the pause panel).
// Controllers may come and go while the game runs. It is also the run's rumble: a connected
// controller buzzes when the game vibrates.

#include "platform/app/InputScript.h"
#include "platform/core/Haptics.h"
#include "platform/core/Math.h"

#include <SDL2/SDL.h>

#include <vector>

namespace gs {

class PadInput final : public Rumble {
public:
    // Inches of finger travel a second at full deflection.
    static constexpr float inchesPerSecond = 2.5f;
    // Stick deflection, of 1, that counts as none.
    static constexpr float deadZone = 0.2f;
    // How far the trigger goes before it fires.
    static constexpr float triggerPoint = 0.5f;

    PadInput();
    ~PadInput() override;
    PadInput(const PadInput&) = delete;
    PadInput& operator=(const PadInput&) = delete;

    // Takes one platform event (controllers coming and going, their sticks and buttons, the
    // steering keys); the back presses it makes go to `out`. False when it is not its kind.
    bool handle(const SDL_Event& event, std::vector<InputScriptEvent>& out);
    // Once a frame: moves the finger for `seconds` of the stick's deflection on a screen of
    // the given size and density, putting it down or lifting it as the input asks.
    void update(double seconds, int screenWidth, int screenHeight, float dpi,
                std::vector<InputScriptEvent>& out);

    void rumble(float strength, double seconds) override;

    size_t connected() const { return pads.size(); }
    bool fingerDown() const { return down; }
    Vec2 fingerPosition() const { return finger; }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        Vec2 stick;
        float trigger = 0;
        bool a = false;
    };

    Pad* find(SDL_JoystickID id);
    void open(int deviceIndex);
    void close(SDL_JoystickID id);
    Vec2 steering() const;
    bool firing() const;

    std::vector<Pad> pads;
    // Steering keys held: left, right, down, up; and Space.
    bool keys[4] = {false, false, false, false};
    bool space = false;
    bool down = false;
    Vec2 finger;
    bool initialised = false;
};

}  // namespace gs
