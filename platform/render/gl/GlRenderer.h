#pragma once

// The OpenGL (ES 3.0 / desktop 3.3 core) renderer. Each frame it draws the world's render
// queue as the main camera sees it: the opaque meshes near to far, lit by the scene's
// directional light and faded into the sky with distance, then the sky, then the blended
// renderers (sprites, particles, trails, transparent meshes) and the UI layers that sort with
// the scene in their queue order, then the UI layers over the scene. UI masks and holes clip
// through the stencil buffer. Geometry built on the CPU each frame goes up in one buffer, and
// runs of it that share a texture and state go down in one draw call.

#include "platform/render/FrameRenderer.h"
#include "platform/render/gl/RenderSettings.h"

#include <memory>

namespace gs {

class GlyphAtlas;

class GlRenderer final : public FrameRenderer {
public:
    // Needs the GL context current, and keeps needing it until destroyed. Installs its glyph
    // atlas as the source of every text. Null (with the reason in the error log) when the
    // shaders do not build.
    static std::unique_ptr<GlRenderer> create(RenderSettings settings = RenderSettings::load());
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void render(const World& world, int width, int height) override;
    std::vector<uint8_t> readPixels(int width, int height) override;
    FrameStats lastFrameStats() const override;
    void finish() override;

    const RenderSettings& settings() const;
    const GlyphAtlas& glyphs() const;

private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace gs
