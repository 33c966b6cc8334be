#pragma once

// What draws a world's frame on the current graphics context. The host owns the window and the
// context and knows nothing of how a frame is drawn; the GL backend implements this, and the
// entry point hands one to the host.

#include <cstdint>
#include <vector>

namespace gs {

class World;

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
};

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;

    // Draws `world` as its main camera sees it, with the UI on top, into the bound
    // framebuffer of `width` × `height` pixels.
    virtual void render(const World& world, int width, int height) = 0;
    // The pixels of the frame just drawn, RGBA8, rows bottom to top.
    virtual std::vector<uint8_t> readPixels(int width, int height) = 0;
    virtual FrameStats lastFrameStats() const = 0;
    // Waits until the frame is really drawn, so timing it counts the drawing too.
    virtual void finish() = 0;
};

}  // namespace gs
