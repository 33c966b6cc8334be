#pragma once

// The game's window and its GL context, through SDL2: an OpenGL ES 3.0 context where the
// platform offers one, desktop GL 3.3 core otherwise. It turns the platform's events into the
// engine's input: mouse and touch as one finger, Esc and the Android back key as the back key,
// focus and minimising as the application's focus and pause. Screen points are pixels of the
// drawable from its lower-left corner, so a high-density display counts its real pixels.

#include "platform/app/InputScript.h"
#include "platform/app/PadInput.h"
#include "platform/core/Math.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace gs {

class Engine;

struct WindowOptions {
    std::string title = "Gunsight";
    int width = 1280, height = 720;
    // An offscreen window for headless frames (SDL's offscreen driver): never shown.
    bool hidden = false;
    bool resizable = true;
    bool vsync = true;
    // A PNG resource shown as the window's icon; none when it is missing.
    std::string icon = "Icon";
    // False for a window that only shows a game (a replay): the platform's events reach no
    // engine, and only the keys pressed are reported.
    bool playerInput = true;
};

class Window {
public:
    // Null, with the reason in `error`, when there is no display or no GL context to be had.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drawable size in pixels (larger than the window's size on high-density displays).
    int drawableWidth() const { return pixelWidth; }
    int drawableHeight() const { return pixelHeight; }
    // The display's density, if it reports one.
    std::optional<float> displayDpi() const;
    bool isGlEs() const { return es; }
    bool hasVsync() const { return vsync; }
    bool minimised() const { return isMinimised; }

    // Takes the platform's pending events: pointer and back key into the engine's input,
    // focus and minimising to the engine, size changes to the screen, each also appended to
    // `happened` when given (in the order they were handed over). False once the player
    // closed the window.
    bool pumpEvents(Engine& engine, std::vector<InputScriptEvent>* happened = nullptr);
    // The keys pressed in the last pumpEvents (SDL key codes).
    const std::vector<int>& keysPressed() const { return keys; }
    // Puts a scripted event into the platform's queue as the window's own event would be
    // (mouse, Esc, minimise, focus), so it takes the window's whole road; an event the
    // platform has no form for (a click by path) is handed over at the next pumpEvents.
    void post(const InputScriptEvent& event);
    // The game controllers' rumble, in a window that takes the player's input.
    Rumble* rumble() { return pad.get(); }
    void swap();
    // Clears the window to black and presents it: the first thing the player sees, at once,
    // while the game loads behind it.
    void presentBlank();

private:
    Window() = default;
    void updateDrawableSize();
    void releasePointer();
    void emit(InputScriptEvent event);
    Vec2 toScreen(float windowX, float windowY) const;
    Vec2 toWindow(Vec2 screen) const;

    SDL_Window* window = nullptr;
    void* context = nullptr;
    int pixelWidth = 0, pixelHeight = 0;
    bool es = false;
    bool vsync = false;
    bool isMinimised = false;
    // The one finger: the mouse's left button, or the first touch until it lifts.
    bool mouseDown = false;
    std::optional<long long> finger;
    bool playerInput = true;
    std::vector<int> keys;
    std::vector<InputScriptEvent> posted;
    std::unique_ptr<PadInput> pad;
    std::optional<std::chrono::steady_clock::time_point> lastPump;
    // Where the events of the pump under way go.
    Engine* pumping = nullptr;
    std::vector<InputScriptEvent>* handedOver = nullptr;
};

}  // namespace gs
