#pragma once

// An offscreen GL context on SDL's offscreen driver (EGL on Mesa, no display needed) and a
// renderer shared by a suite's tests, with the frame's pixels read back.

#include "platform/app/Window.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/UiMesh.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace gs::test {

// RGBA8 rows bottom to top, read as the screen's pixels (x right, y up).
struct Pixels {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    Color32 at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

inline bool reddish(Color32 c) {
    return c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b;
}
inline bool greenish(Color32 c) {
    return c.g > 80 && c.g > c.r + 30 && c.g > c.b + 30;
}
inline bool bluish(Color32 c) {
    return c.b > 150 && c.b > c.r + 40 && c.b > c.g + 20;
}
inline bool yellowish(Color32 c) {
    return c.r > 200 && c.g > 180 && c.b < 60;
}

inline std::string describe(Color32 c) {
    return "rgba(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

class GlContext {
public:
    static GlContext& shared(int width, int height) {
        static GlContext context(width, height);
        return context;
    }

    Window* window() const { return win.get(); }
    GlRenderer* renderer() const { return ren.get(); }
    const std::string& error() const { return reason; }

    ~GlContext() {
        ren.reset();
        win.reset();
        SDL_Quit();
    }

private:
    GlContext(int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        win = Window::open({.width = width,
                            .height = height,
                            .hidden = true,
                            .resizable = false,
                            .vsync = false,
                            .icon = ""},
                           reason);
        if (win)
            ren = GlRenderer::create();
    }

    std::unique_ptr<Window> win;
    std::unique_ptr<GlRenderer> ren;
    std::string reason;
};

}  // namespace gs::test
