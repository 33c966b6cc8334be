#include "platform/app/Window.h"

#include "platform/app/GlContext.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"

#include <SDL2/SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Opening the video subsystem reaches the system's D-Bus library, which keeps what it allocates
// for the life of the process and never frees it; the leak checker failed every sanitizer
// window run on it. That one library is left out by name, so every leak of ours still counts.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

namespace gs {

namespace {

// Loading the GL driver (EGL or GLX and Mesa behind it) allocates what the driver keeps
// until the process ends, some of it in libraries unloaded at exit; the leak checker would
// report that as ours. It still checks everything the game allocates.
class DriverAllocations {
public:
    // Tying the pair of calls to a scope turns the checker back on at every return. In a build
    // without the address sanitizer both bodies are empty.
    DriverAllocations() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~DriverAllocations() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
};

// What the video and GL drivers print on the standard error stream as they start (the Wayland
// library's "XDG_RUNTIME_DIR is invalid" where there is no display, Mesa's loader on a machine
// without a driver) speaks to no player: it goes to the log at debug level instead.
class DriverChatter {
public:
    DriverChatter() {
        std::fflush(stderr);
        capture = std::tmpfile();
        saved = capture ? ::dup(STDERR_FILENO) : -1;
        if (saved < 0 || ::dup2(::fileno(capture), STDERR_FILENO) < 0) {
            if (saved >= 0)
                ::close(saved);
            saved = -1;
        }
    }
    ~DriverChatter() {
        if (saved >= 0) {
            std::fflush(stderr);
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
            std::rewind(capture);
            char line[512];
            while (std::fgets(line, sizeof line, capture)) {
                std::string text(line);
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                    text.pop_back();
                if (!text.empty())
                    log::debug("video driver: {}", text);
            }
        }
        if (capture)
            std::fclose(capture);
    }
    DriverChatter(const DriverChatter&) = delete;
    DriverChatter& operator=(const DriverChatter&) = delete;

private:
    std::FILE* capture = nullptr;
    int saved = -1;
};

// The icon is optional: with no name, or when loading or surface creation fails, the window keeps
// the one it has.
void setIcon(SDL_Window* window, const std::string& resource) {
    if (resource.empty())
        return;
    auto icon = Texture::load(resource);
    if (!icon)
        return;
    // The texture's rows run bottom to top, a surface's top to bottom.
    const int w = icon->width(), h = icon->height();
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    // With h = 4, surface row 0 is copied from texture row 3 and row 3 from row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(&icon->pixels()[static_cast<size_t>(h - 1 - y) * w * 4], w * 4,
                    &rows[static_cast<size_t>(y) * w * 4]);
    // The surface points into `rows` and does not own it, so `rows` has to outlive the surface;
    // freeing the surface leaves the pixels alone.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return;
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    // Touches are handled as touches; SDL would otherwise also report them as mouse events
    // and one finger would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    std::optional<DriverChatter> chatter(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // With no display SDL falls back to its offscreen driver by itself; a visible window
    // there would play unseen, so only a hidden one, or one asked for by name, may use it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!options.hidden && (driver == "offscreen" || driver == "dummy") &&
        !(asked && driver == asked)) {
        error = "SDL found only its offscreen driver";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->playerInput = options.playerInput;
    if (options.playerInput)
        w->pad = std::make_unique<PadInput>();
    const DriverAllocations driverAllocations;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    int width = options.width, height = options.height;
#ifdef __EMSCRIPTEN__
    // The canvas fills the page (web/index.html), and follows it as it turns or resizes.
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) ==
            EMSCRIPTEN_RESULT_SUCCESS &&
        cssWidth >= 1 && cssHeight >= 1) {
        width = static_cast<int>(cssWidth);
        height = static_cast<int>(cssHeight);
    }
    flags |= SDL_WINDOW_RESIZABLE;
#endif
    if (options.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    for (const ContextKind& kind : kContexts) {
        requestContext(kind);
        // The window is made for the context's attributes, so each try makes its own.
        w->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!w->window) {
            error = SDL_GetError();
            continue;
        }
        w->context = SDL_GL_CreateContext(w->window);
        if (w->context) {
            w->es = kind.es;
            break;
        }
        error = SDL_GetError();
        SDL_DestroyWindow(w->window);
        w->window = nullptr;
    }
    if (!w->context) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window, w->context);
    w->vsync = options.vsync && !options.hidden && SDL_GL_SetSwapInterval(1) == 0;
    if (!w->vsync)
        SDL_GL_SetSwapInterval(0);
    chatter.reset();
    setIcon(w->window, options.icon);
    w->updateDrawableSize();
    log::info("window: {} video, {} context, {}x{} pixels{}", SDL_GetCurrentVideoDriver(),
              w->es ? "GL ES 3.0" : "GL 3.3 core", w->pixelWidth, w->pixelHeight,
              w->vsync ? ", vsync" : "");
    return w;
}

// Takes things down in reverse order: the context before its window, and both before the video
// subsystem.
Window::~Window() {
    const DriverAllocations driverAllocations;
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The diagonal density. There is no value when the display is unknown, SDL cannot tell, or the
// answer is not positive.
std::optional<float> Window::displayDpi() const {
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0)
        return std::nullopt;
    return dpi;
}

// On a high-density display the drawable has more pixels than the window has units, so the pixel
// size is asked for separately.
void Window::updateDrawableSize() {
    SDL_GL_GetDrawableSize(window, &pixelWidth, &pixelHeight);
}

// For a 640x360 window with 1280x720 pixels, (100, 50) is scaled by 2 and flipped to (200, 720 -
// 100) = (200, 620). A window size of zero gives scale 1 and avoids dividing by zero.
Vec2 Window::toScreen(float windowX, float windowY) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(pixelWidth) / ww : 1;
    const float sy = wh > 0 ? static_cast<float>(pixelHeight) / wh : 1;
    return {windowX * sx, static_cast<float>(pixelHeight) - windowY * sy};
}

// The inverse of `toScreen`: with the same sizes (200, 620) goes back to (100, (720 - 620) / 2) =
// (100, 50).
Vec2 Window::toWindow(Vec2 screen) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(pixelWidth) / ww : 1;
    const float sy = wh > 0 ? static_cast<float>(pixelHeight) / wh : 1;
    return {screen.x / sx, (static_cast<float>(pixelHeight) - screen.y) / sy};
}

// The one way to the engine. Without player input, or outside `pumpEvents`, the event is dropped.
// It is applied before it is listed, because listing moves it away.
void Window::emit(InputScriptEvent e) {
    if (!playerInput || !pumping)
        return;
    applyInputEvent(*pumping, e);
    if (handedOver)
        handedOver->push_back(std::move(e));
}

void Window::post(const InputScriptEvent& e) {
    using Verb = InputScriptEvent::Verb;
    SDL_Event ev{};
    const Vec2 at = toWindow({e.x, e.y});
    auto mouse = [&](Uint32 type) {
        if (type == SDL_MOUSEMOTION) {
            ev.motion = {};
            ev.motion.type = type;
            ev.motion.windowID = SDL_GetWindowID(window);
            ev.motion.x = static_cast<Sint32>(std::lround(at.x));
            ev.motion.y = static_cast<Sint32>(std::lround(at.y));
        } else {
            ev.button = {};
            ev.button.type = type;
            ev.button.windowID = SDL_GetWindowID(window);
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.x = static_cast<Sint32>(std::lround(at.x));
            ev.button.y = static_cast<Sint32>(std::lround(at.y));
        }
    };
    auto windowEvent = [&](Uint8 what) {
        ev.window = {};
        ev.window.type = SDL_WINDOWEVENT;
        ev.window.windowID = SDL_GetWindowID(window);
        ev.window.event = what;
    };
    switch (e.verb) {
        case Verb::Down:
            mouse(SDL_MOUSEBUTTONDOWN);
            break;
        case Verb::Drag:
            mouse(SDL_MOUSEMOTION);
            break;
        case Verb::Up:
            mouse(SDL_MOUSEBUTTONUP);
            break;
        case Verb::Back:
            ev.key = {};
            ev.key.type = SDL_KEYDOWN;
            ev.key.windowID = SDL_GetWindowID(window);
            ev.key.keysym.sym = SDLK_ESCAPE;
            ev.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            break;
        case Verb::Pause:
            windowEvent(SDL_WINDOWEVENT_MINIMIZED);
            break;
        case Verb::Resume:
            windowEvent(SDL_WINDOWEVENT_RESTORED);
            break;
        case Verb::Focus:
            windowEvent(e.focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
            break;
        case Verb::Screen: {
            // A script that turns the phone turns the window: the game hears of the new size
            // from the window, as it does when a player drags its edge, and draws at it.
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            const float sx = pixelWidth > 0 ? static_cast<float>(ww) / pixelWidth : 1;
            const float sy = pixelHeight > 0 ? static_cast<float>(wh) / pixelHeight : 1;
            SDL_SetWindowSize(window, std::max(1, static_cast<int>(std::lround(e.x * sx))),
                              std::max(1, static_cast<int>(std::lround(e.y * sy))));
            return;
        }
        case Verb::Click:
        case Verb::Absent:
            posted.push_back(e);
            return;
    }
    SDL_PushEvent(&ev);
}

bool Window::pumpEvents(Engine& engine, std::vector<InputScriptEvent>* happened) {
    using Verb = InputScriptEvent::Verb;
    auto pointer = [this](Verb verb, Vec2 p) {
        InputScriptEvent ev;
        ev.verb = verb;
        ev.x = p.x;
        ev.y = p.y;
        emit(ev);
    };
    auto lifecycle = [this](Verb verb, bool focused = true) {
        InputScriptEvent ev;
        ev.verb = verb;
        ev.focused = focused;
        emit(ev);
    };
    pumping = &engine;
    handedOver = happened;
    keys.clear();
    bool open = true;
    for (InputScriptEvent& e : posted)
        emit(std::move(e));
    posted.clear();
    std::vector<InputScriptEvent> fromPad;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_KEYDOWN && !e.key.repeat)
            keys.push_back(e.key.keysym.sym);
        if (pad && pad->handle(e, fromPad)) {
            for (InputScriptEvent& ev : fromPad)
                emit(std::move(ev));
            fromPad.clear();
            continue;
        }
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE ||
                                      e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                    lifecycle(Verb::Back);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
                    !finger && !mouseDown) {
                    mouseDown = true;
                    pointer(Verb::Down, toScreen(static_cast<float>(e.button.x),
                                                 static_cast<float>(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                    pointer(Verb::Drag, toScreen(static_cast<float>(e.motion.x),
                                                 static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown &&
                    e.button.which != SDL_TOUCH_MOUSEID) {
                    mouseDown = false;
                    pointer(Verb::Up, toScreen(static_cast<float>(e.button.x),
                                               static_cast<float>(e.button.y)));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touch positions are fractions of the window.
                const Vec2 p{e.tfinger.x * static_cast<float>(pixelWidth),
                             (1 - e.tfinger.y) * static_cast<float>(pixelHeight)};
                if (e.type == SDL_FINGERDOWN && !finger && !mouseDown) {
                    finger = static_cast<long long>(e.tfinger.fingerId);
                    pointer(Verb::Down, p);
                } else if (finger && *finger == static_cast<long long>(e.tfinger.fingerId)) {
                    if (e.type == SDL_FINGERMOTION) {
                        pointer(Verb::Drag, p);
                    } else if (e.type == SDL_FINGERUP) {
                        finger.reset();
                        pointer(Verb::Up, p);
                    }
                }
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        updateDrawableSize();
                        if (pixelWidth > 0 && pixelHeight > 0) {
                            InputScriptEvent size;
                            size.verb = Verb::Screen;
                            size.x = static_cast<float>(pixelWidth);
                            size.y = static_cast<float>(pixelHeight);
                            emit(size);
                        }
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        lifecycle(Verb::Focus, true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        releasePointer();
                        lifecycle(Verb::Focus, false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        releasePointer();
                        isMinimised = true;
                        lifecycle(Verb::Pause);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        isMinimised = false;
                        lifecycle(Verb::Resume);
                        break;
#ifdef __EMSCRIPTEN__
                    // A page has no minimise: hidden (another tab, the phone's home screen,
                    // the screen off) is its background.
                    case SDL_WINDOWEVENT_HIDDEN:
                        if (!isMinimised) {
                            releasePointer();
                            isMinimised = true;
                            lifecycle(Verb::Pause);
                        }
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                        if (isMinimised) {
                            isMinimised = false;
                            lifecycle(Verb::Resume);
                        }
                        break;
#endif
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                isMinimised = true;
                lifecycle(Verb::Pause);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                isMinimised = false;
                lifecycle(Verb::Resume);
                break;
            default:
                break;
        }
    }
    const auto now = std::chrono::steady_clock::now();
    if (pad && playerInput && findService<ScreenState>()) {
        const double since =
            lastPump ? std::chrono::duration<double>(now - *lastPump).count() : 0.0;
        pad->update(std::min(since, 0.1), Screen::width(), Screen::height(), Screen::dpi(),
                    fromPad);
        for (InputScriptEvent& ev : fromPad)
            emit(std::move(ev));
    }
    lastPump = now;
    pumping = nullptr;
    handedOver = nullptr;
    return open;
}

void Window::releasePointer() {
    // A press whose release the window will never see (focus went elsewhere mid-drag) ends
    // here, so the game does not hold its finger down for ever.
    if (!mouseDown && !finger)
        return;
    // Clearing the state first means a real release arriving later finds no press to end, and the
    // game gets one Up. The position is the last the game knew. `emit` needs a pump in progress,
    // so this is called from within one.
    mouseDown = false;
    finger.reset();
    const Vec3 at = Input::pointerPosition();
    InputScriptEvent up;
    up.verb = InputScriptEvent::Verb::Up;
    up.x = at.x;
    up.y = at.y;
    emit(up);
}

void Window::swap() {
    SDL_GL_SwapWindow(window);
}

// Shows one opaque black frame. It needs the current context that `open` made, and does nothing,
// not even a swap, when either function cannot be found.
void Window::presentBlank() {
    // The host has no GL loader of its own; these two entry points are all it needs.
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    constexpr unsigned kColorBufferBit = 0x4000;
    auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    if (!clearColor || !clear)
        return;
    clearColor(0, 0, 0, 1);
    clear(kColorBufferBit);
    swap();
}

}  // namespace gs
