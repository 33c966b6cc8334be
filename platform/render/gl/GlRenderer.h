#pragma once

// The OpenGL (ES 3.0 / desktop 3.3 core) renderer. Each frame it draws the world's render
// queue as the main camera sees it: the opaque meshes near to far, lit by the scene's
// directional light and faded into the sky with distance, then the sky, then the blended
// renderers (sprites, particles, trails, transparent meshes) and the UI layers that sort with
// the scene in their queue order, then the UI layers over the scene. UI masks and holes clip
// through the stencil buffer. Geometry built on the CPU each frame goes up in one buffer, and
// runs of it that share a texture and state go down in one draw call; copies of one opaque
// mesh in one material go down as one instanced draw. Below full render scale the scene is
// drawn into a smaller target and scaled up, and the UI over it is drawn at full size.

#include "platform/render/FrameRenderer.h"
#include "platform/render/gl/RenderSettings.h"

#include <array>
#include <memory>

namespace gs {

class GlyphAtlas;

// The parts of a frame, as profiling times them.
enum class RenderPass { Clear, Opaque, Sky, Blended, Ui, Upscale };
inline constexpr size_t kRenderPassCount = 6;

struct PassFigures {
    double ms = 0;
    // Fragments the pass shaded at full size, counted by drawing the frame again; negative
    // where they were not counted.
    double samples = -1;
    int drawCalls = 0;
};

struct FrameProfile {
    std::array<PassFigures, kRenderPassCount> passes;
    int width = 0, height = 0;
    PassFigures& operator[](RenderPass p) { return passes[static_cast<size_t>(p)]; }
    const PassFigures& operator[](RenderPass p) const { return passes[static_cast<size_t>(p)]; }
};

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
    void setRenderScale(const RenderScaleMode& mode) override;
    void frameDone(double seconds) override;

    // Times each pass of every frame and counts its fragments. It waits for the GPU between
    // passes and draws every frame twice, so it is for benchmarks only.
    void setProfiling(bool on);
    const FrameProfile& lastProfile() const;
    static const char* passName(RenderPass p);

    const RenderSettings& settings() const;
    const GlyphAtlas& glyphs() const;

private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace gs
