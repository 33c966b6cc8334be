/*
 * Turns controller and keyboard events into the touch events of one simulated finger. The event
 * handler records the state of sticks, triggers, buttons and keys, and emits back presses at once;
 * the frame update combines that state into a direction and a fire flag and writes down, drag and
 * up events. A platform event has to be handled before the update of the frame it should count in.
 * The finger's position and whether it is down carry over between frames, so a drag goes on from
 * where the last one ended.
 */
#include "platform/app/PadInput.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace gs {

namespace {

// The range of Sint16 is lopsided: -32768 / 32767 falls just below -1 and is clamped. With a dead
// zone of 0.2, a deflection of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, and full deflection still
// gives 1.
float axis(Sint16 value) {
    const float v = std::max(-1.0f, static_cast<float>(value) / 32767.0f);
    const float size = std::abs(v);
    if (size < PadInput::deadZone)
        return 0;
    // Past the dead zone the deflection starts again from nothing, so it never jumps.
    return std::copysign((size - PadInput::deadZone) / (1 - PadInput::deadZone), v);
}

InputScriptEvent pointer(InputScriptEvent::Verb verb, Vec2 at) {
    InputScriptEvent e;
    e.verb = verb;
    e.x = at.x;
    e.y = at.y;
    return e;
}

}  // namespace

PadInput::PadInput() {
    // After a failure the keyboard still steers. The flag lets the destructor quit the subsystem
    // only when this start succeeded.
    initialised = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!initialised)
        log::warn("game controllers unavailable: {}", SDL_GetError());
}

PadInput::~PadInput() {
    for (Pad& p : pads)
        SDL_GameControllerClose(p.controller);
    if (initialised)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

PadInput::Pad* PadInput::find(SDL_JoystickID id) {
    for (Pad& p : pads)
        if (p.id == id)
            return &p;
    return nullptr;
}

void PadInput::open(int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        log::warn("game controller {} does not open: {}", deviceIndex, SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // SDL reports the controllers present at start-up once more as they are added.
    if (find(id)) {
        // SDL counts opens of the same controller, so this gives back the extra one and leaves the
        // listed pad open.
        SDL_GameControllerClose(c);
        return;
    }
    Pad pad;
    pad.controller = c;
    pad.id = id;
    pads.push_back(pad);
    const char* name = SDL_GameControllerName(c);
    log::info("game controller connected: {}", name ? name : "unnamed");
}

// The pad's stick, trigger and A state go with it, so a controller pulled out in mid-turn stops
// steering, and the next update lifts the finger if nothing else holds it.
void PadInput::close(SDL_JoystickID id) {
    auto it = std::find_if(pads.begin(), pads.end(), [id](const Pad& p) { return p.id == id; });
    if (it == pads.end())
        return;
    SDL_GameControllerClose(it->controller);
    pads.erase(it);
    log::info("game controller disconnected");
}

bool PadInput::handle(const SDL_Event& e, std::vector<InputScriptEvent>& out) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // `which` is a device index in this event but an instance id in the other controller
            // events, hence the different parameters of open and close.
            open(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(e.cdevice.which);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* p = find(e.caxis.which)) {
                const float v = axis(e.caxis.value);
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                    p->stick.x = v;
                else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                    p->stick.y = v;
                else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                    p->trigger = std::max(0.0f, static_cast<float>(e.caxis.value) / 32767.0f);
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* p = find(e.cbutton.which)) {
                const bool pressed = e.type == SDL_CONTROLLERBUTTONDOWN;
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A)
                    p->a = pressed;
                else if (pressed && (e.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
                                     e.cbutton.button == SDL_CONTROLLER_BUTTON_START)) {
                    // Sent on the press alone, so one push and release make one back event.
                    InputScriptEvent back;
                    back.verb = InputScriptEvent::Verb::Back;
                    out.push_back(back);
                }
            }
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool pressed = e.type == SDL_KEYDOWN;
            switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_LEFT:
                case SDL_SCANCODE_A:
                    keys[0] = pressed;
                    return true;
                case SDL_SCANCODE_RIGHT:
                case SDL_SCANCODE_D:
                    keys[1] = pressed;
                    return true;
                case SDL_SCANCODE_DOWN:
                case SDL_SCANCODE_S:
                    keys[2] = pressed;
                    return true;
                case SDL_SCANCODE_UP:
                case SDL_SCANCODE_W:
                    keys[3] = pressed;
                    return true;
                case SDL_SCANCODE_SPACE:
                    space = pressed;
                    return true;
                default:
                    return false;
            }
        }
        default:
            return false;
    }
}

Vec2 PadInput::steering() const {
    // Screen y grows upwards; a stick pushed up (negative in SDL) moves the finger up, which,
    // as a drag up does, lowers the nose.
    Vec2 s{static_cast<float>(keys[1]) - static_cast<float>(keys[0]),
           static_cast<float>(keys[3]) - static_cast<float>(keys[2])};
    for (const Pad& p : pads)
        s += Vec2{p.stick.x, -p.stick.y};
    // Keys and sticks add up before the clamp: the right key with a stick at 0.5 gives 1.5 and
    // counts as 1.
    return {std::clamp(s.x, -1.0f, 1.0f), std::clamp(s.y, -1.0f, 1.0f)};
}

bool PadInput::firing() const {
    if (space)
        return true;
    for (const Pad& p : pads)
        if (p.a || p.trigger >= triggerPoint)
            return true;
    return false;
}

void PadInput::update(double seconds, int width, int height, float dpi,
                      std::vector<InputScriptEvent>& out) {
    using Verb = InputScriptEvent::Verb;
    const Vec2 centre{static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
    const Vec2 steer = steering();
    const bool moving = steer.x != 0 || steer.y != 0;
    // The lift goes out once, at the last position; after that `down` is false and idle frames add
    // nothing.
    if (!moving && !firing()) {
        if (down)
            out.push_back(pointer(Verb::Up, finger));
        down = false;
        return;
    }
    if (!down) {
        down = true;
        finger = centre;
        out.push_back(pointer(Verb::Down, finger));
    }
    if (!moving)
        return;
    // Pixels for this frame: at 160 dpi, full deflection and 1/60 s, 2.5 * 160 / 60 is about 6.7.
    // A density of zero or less counts as 160.
    const float rate = inchesPerSecond * (dpi > 0 ? dpi : 160) * static_cast<float>(seconds);
    Vec2 next = finger + Vec2{steer.x * rate, steer.y * rate};
    if (next.x < 0 || next.y < 0 || next.x > static_cast<float>(width) ||
        next.y > static_cast<float>(height)) {
        // At the edge of the screen the finger lifts and comes down in the middle again, as a
        // player's thumb would; the aircraft keeps the turn it has.
        out.push_back(pointer(Verb::Up, finger));
        finger = centre;
        out.push_back(pointer(Verb::Down, finger));
        // On a 1280 wide screen, a finger at x = 1275 with a step of 10 would reach 1285: it goes
        // up at 1275, down at 640 and drags to 650, so the frame's movement is kept.
        next = finger + Vec2{steer.x * rate, steer.y * rate};
    }
    finger = next;
    out.push_back(pointer(Verb::Drag, finger));
}

void PadInput::rumble(float strength, double seconds) {
    // Clamped first, because converting a float outside the range of Uint16 is undefined. Strength
    // 0.5 gives 32767 on both motors, and 0.25 s gives 250 ms; a negative time becomes 0.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
    const auto ms = static_cast<Uint32>(std::max(0.0, seconds) * 1000);
    for (Pad& p : pads)
        SDL_GameControllerRumble(p.controller, level, level, ms);
}

}  // namespace gs
