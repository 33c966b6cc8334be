#pragma once

// What draws a world's frame on the current graphics context. The host owns the window and the
// context and knows nothing of how a frame is drawn; the GL backend implements this, and the
// entry point hands one to the host.

#include "platform/render/RenderScaleController.h"

#include <cstdint>
#include <vector>

namespace gs {

class World;

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    // The share of the width and height the 3D scene was drawn at.
    float renderScale = 1;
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

    // How large the 3D scene is drawn before it is scaled up to the window; the UI is always
    // drawn at full size.
    virtual void setRenderScale(const RenderScaleMode& mode) = 0;
    // The busy time of the frame just presented, which the automatic scale follows.
    virtual void frameDone(double seconds) = 0;
};

}  // namespace gs
