#include "platform/render/gl/GlRenderer.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/gl/FrameBuilder.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlTextureCache.h"
#include "platform/render/gl/GlyphAtlas.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"

#include "platform/render/gl/GlApi.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace gs {

namespace {

// Frames an unused mesh or texture stays on the GPU, and how often the caches are swept.
constexpr int64_t kIdleFrames = 300;
// Together these free a copy 301 to 360 frames after its last use: one last drawn at frame 60 is
// exactly 300 old at the sweep of frame 360, stays, and goes at 420.
constexpr int64_t kCollectEvery = 60;

// The GL driver compiles its own code for a draw the first time it sees its state and keeps
// it until the process ends; the leak checker would report that as ours. Only GL calls run
// inside, so everything the game allocates is still checked.
class DriverAllocations {
public:
    // Disabling and enabling must pair up on one thread. Tying them to a scope keeps the pair
    // whole on early returns, such as the one in build() when a shader fails.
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

struct LitUniforms {
    GLint viewProjection, texture, color, flat, lightDirection, lightColor, ambient, cameraPosition,
        fogColor, fogRange;
};
struct UnlitUniforms {
    GLint viewProjection, texture, cameraPosition, fogColor, fogRange;
};

// The variants of the mesh shader, by what a draw needs: a texture, and flat shading worked out
// per pixel.
constexpr size_t kLitTextured = 1, kLitFlatPerPixel = 2, kLitVariants = 4;
// The variants of the streamed geometry's shader: a texture, and fog.
constexpr size_t kUnlitTextured = 1, kUnlitFog = 2, kUnlitVariants = 4;

// A program built when a frame first needs it, and its uniforms' places. One that does not
// build is tried once; the draws that need it are left out.
struct LazyProgram {
    std::unique_ptr<GlProgram> program;
    bool tried = false;
};
struct LitProgram : LazyProgram {
    LitUniforms at{};
};
struct UnlitProgram : LazyProgram {
    UnlitUniforms at{};
    // The space whose projection it holds this frame, so a run of draws in one space sets it
    // once.
    int space = -1;
};

std::string definesOf(size_t variant, std::initializer_list<std::pair<size_t, const char*>> bits) {
    std::string out;
    for (const auto& [bit, define] : bits)
        if (variant & bit)
            out += define;
    return out;
}
struct SkyUniforms {
    GLint inverseViewProjection, cameraPosition, zenith, horizon, nadir, lightDirection, lightColor,
        discBounds;
};

// The sky's gradient, and the sun's disc over it.
struct SkyProgram : LazyProgram {
    SkyUniforms at{};
};

// Sorts a command into the pass that timing, fragment counts and the split between scene and UI go
// by. A stream counts as UI by its screen space alone; a world-space stream is blended.
RenderPass passOf(const DrawCommand& c) {
    switch (c.kind) {
        case DrawCommand::Kind::Mesh:
            return c.transparent ? RenderPass::Blended : RenderPass::Opaque;
        case DrawCommand::Kind::Sky:
            return RenderPass::Sky;
        case DrawCommand::Kind::Stream:
            break;
    }
    return c.state.space == StreamSpace::Screen ? RenderPass::Ui : RenderPass::Blended;
}

using SteadyClock = std::chrono::steady_clock;

GLenum compareOf(StencilState::Compare c) {
    switch (c) {
        case StencilState::Compare::Equal:
            return GL_EQUAL;
        case StencilState::Compare::NotEqual:
            return GL_NOTEQUAL;
        case StencilState::Compare::Always:
            break;
    }
    return GL_ALWAYS;
}

}  // namespace

// An offscreen colour and depth-stencil target.
struct Target {
    // Zero means not made yet. There is no destructor, so the owner has to call release() while
    // the context is current.
    GLuint framebuffer = 0, color = 0, depth = 0;
    int width = 0, height = 0;

    void release() {
        if (framebuffer)
            glDeleteFramebuffers(1, &framebuffer);
        if (color)
            glDeleteTextures(1, &color);
        if (depth)
            glDeleteRenderbuffers(1, &depth);
        *this = {};
    }

    // Makes the target fit the given size, keeping it when the size is unchanged and otherwise
    // building it anew. Building changes the framebuffer, texture and renderbuffer bindings.
    // Returns false, with everything released, when the driver rejects the combination.
    bool ensure(int w, int h) {
        if (framebuffer && w == width && h == height)
            return true;
        release();
        glGenFramebuffers(1, &framebuffer);
        // The colour is a texture, so scaling it up is one textured triangle.
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // Depth and stencil are packed into one buffer, because masks in the scene need a stencil
        // beside the depth test.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log::error("renderer: a {}x{} offscreen target is not usable", w, h);
            release();
            return false;
        }
        width = w;
        height = h;
        return true;
    }
};

struct GlRenderer::Impl {
    RenderSettings settings;
    GlyphAtlas atlas;
    std::array<LitProgram, kLitVariants> lit;
    // A variant of the mesh shader did not build.
    bool litFailed = false;
    std::array<UnlitProgram, kUnlitVariants> unlit;
    SkyProgram sky, sunDisc;
    LazyProgram copy;
    // The frame being drawn, whose uniforms a program built during it is given at once.
    const FrameView* view = nullptr;
    GlMeshCache meshes;
    GlTextureCache textures;
    GLuint white = 0, softDisc = 0, glyphTexture = 0;
#ifdef __EMSCRIPTEN__
    // A glyph's coverage as luminance and alpha on its way to the atlas.
    std::vector<uint8_t> glyphTexels;
#endif
    // For draws whose texels are not shrunk on screen: sampling without mipmaps spares a
    // software rasteriser working out a level for every pixel, which a full-screen overlay
    // pays across the whole window.
    GLuint screenSampler = 0;
    GLuint streamArray = 0, streamVertices = 0, streamIndices = 0, emptyArray = 0;
    size_t streamVertexCapacity = 0, streamIndexCapacity = 0;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    // The smaller target the scene is drawn into below full render scale, and the one
    // profiling counts fragments in.
    Target scene, counts;
    RenderScaleController scaler;
    bool profiling = false;
    // Drawing the frame again through the counting shaders.
    bool counting = false;
    std::unique_ptr<GlProgram> countLit, countUnlit, countSky;
    // Locations belong to one program, so the counting programs need their own even though they
    // share vertex shaders with the drawing ones.
    GLint countLitViewProjection = -1, countUnlitViewProjection = -1;
    std::vector<uint8_t> countPixels;
    FrameProfile profile;
    // The pass whose clock is running while `passOpen` is set; count() also credits draw calls to
    // it.
    RenderPass profiledPass = RenderPass::Clear;
    bool passOpen = false;
    SteadyClock::time_point passStart;
    int64_t frame = 0;
    // Starts true so that the first render() dirties the texts that already exist.
    bool textsStale = true;
    FrameStats stats;

    FrameBuilder builder;

    Impl(RenderSettings s)
        : settings(std::move(s)),
          atlas(GlyphAtlas::resolveFontFile(settings.font), settings.fontFace),
          scaler(settings.scaleMode()) {}

    ~Impl() {
        GLuint textureIds[] = {white, softDisc, glyphTexture};
        glDeleteTextures(3, textureIds);
        GLuint buffers[] = {streamVertices, streamIndices, instanceBuffer};
        glDeleteBuffers(3, buffers);
        GLuint arrays[] = {streamArray, emptyArray};
        glDeleteVertexArrays(2, arrays);
        glDeleteSamplers(1, &screenSampler);
        scene.release();
        counts.release();
    }

    // Programs are compiled when a frame first needs them: each one costs the driver
    // compile time and memory it keeps for as long as the program lives, and a scene uses
    // only some of the variants (menus no lit meshes, most frames no scaled copy). True when
    // this call built it.
    static bool buildOnce(LazyProgram& p, std::string_view name, const char* vertex,
                          const char* fragment, std::string_view defines) {
        if (p.program || p.tried)
            return false;
        p.tried = true;
        p.program = GlProgram::build(name, vertex, fragment, defines);
        return p.program != nullptr;
    }

    LitProgram* litProgram(size_t v) {
        LitProgram& l = lit[v];
        // Asked for at every draw: the defines are put together only for the build.
        if (!l.tried && buildOnce(l, "lit", shaders::kLitVertex, shaders::kLitFragment,
                                  definesOf(v, {{kLitTextured, shaders::kLitTextured},
                                                {kLitFlatPerPixel, shaders::kLitFlatPerPixel}}))) {
            GlProgram& p = *l.program;
            l.at = {p.uniform("uViewProjection"), p.uniform("uTexture"),
                    p.uniform("uColor"),          p.uniform("uFlat"),
                    p.uniform("uLightDirection"), p.uniform("uLightColor"),
                    p.uniform("uAmbient"),        p.uniform("uCameraPosition"),
                    p.uniform("uFogColor"),       p.uniform("uFogRange")};
            if (view)
                frameUniforms(l, *view);
        }
        if (!l.program && l.tried)
            litFailed = true;
        return l.program ? &l : nullptr;
    }

    UnlitProgram* unlitProgram(size_t v) {
        UnlitProgram& u = unlit[v];
        if (!u.tried && buildOnce(u, "unlit", shaders::kUnlitVertex, shaders::kUnlitFragment,
                                  definesOf(v, {{kUnlitTextured, shaders::kUnlitTextured},
                                                {kUnlitFog, shaders::kUnlitFog}}))) {
            GlProgram& p = *u.program;
            u.at = {p.uniform("uViewProjection"), p.uniform("uTexture"),
                    p.uniform("uCameraPosition"), p.uniform("uFogColor"), p.uniform("uFogRange")};
            if (view)
                frameUniforms(u, *view);
        }
        return u.program ? &u : nullptr;
    }

    // The sky's gradient and the sun's disc, which are always drawn together.
    bool skyPrograms() {
        for (auto [target, defines] :
             {std::pair{&sky, ""}, std::pair{&sunDisc, shaders::kSkyDisc}}) {
            SkyProgram& s = *target;
            if (!buildOnce(s, "sky", shaders::kSkyVertex, shaders::kSkyFragment, defines))
                continue;
            GlProgram& p = *s.program;
            s.at = {p.uniform("uInverseViewProjection"),
                    p.uniform("uCameraPosition"),
                    p.uniform("uZenith"),
                    p.uniform("uHorizon"),
                    p.uniform("uNadir"),
                    p.uniform("uLightDirection"),
                    p.uniform("uLightColor"),
                    p.uniform("uDiscBounds")};
            if (view)
                frameUniforms(s, *view);
        }
        return sky.program && sunDisc.program;
    }

    GlProgram* copyProgram() {
        if (buildOnce(copy, "copy", shaders::kCopyVertex, shaders::kCopyFragment, {})) {
            copy.program->use();
            glUniform1i(copy.program->uniform("uScene"), 0);
        }
        return copy.program.get();
    }

    size_t litVariantOf(const DrawCommand& c, const GlMesh& mesh) const {
        return (textured(c.meshTexture) ? kLitTextured : 0) |
               (c.flat && !mesh.faceNormalsPerCorner ? kLitFlatPerPixel : 0);
    }
    size_t unlitVariantOf(const DrawCommand& c) const {
        return (textured(c.state.texture) ? kUnlitTextured : 0) | (c.state.fog ? kUnlitFog : 0);
    }

    bool build() {
        // Only GL objects are made here; the driver keeps what it compiles for them.
        const DriverAllocations driverAllocations;
        // The one program nearly every scene draws with (the UI's images and text), built
        // now so a driver that compiles nothing shows at once, while there is still a
        // headless run to fall back on.
        if (!unlitProgram(kUnlitTextured))
            return false;

        const uint8_t whitePixel[4] = {255, 255, 255, 255};
        white = uploadTexture(1, 1, whitePixel);
        softDisc = makeSoftDisc();
        glGenSamplers(1, &screenSampler);
        glSamplerParameteri(screenSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(screenSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(screenSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(screenSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        glGenTextures(1, &glyphTexture);
        uploadGlyphs();
        glBindTexture(GL_TEXTURE_2D, glyphTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Coverage in the red channel reads as white with that alpha, so text draws through
        // the same shader as images.
        // (WebGL2 has no swizzle: there the atlas is white luminance with coverage as alpha.)
#ifndef __EMSCRIPTEN__
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
#endif

        glGenVertexArrays(1, &emptyArray);
        glGenVertexArrays(1, &streamArray);
        glGenBuffers(1, &instanceBuffer);
        glGenBuffers(1, &streamVertices);
        glGenBuffers(1, &streamIndices);
        glBindVertexArray(streamArray);
        glBindBuffer(GL_ARRAY_BUFFER, streamVertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndices);
        const GLsizei stride = sizeof(StreamVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(StreamVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(StreamVertex, color)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(StreamVertex, uv)));
        glBindVertexArray(0);
        return true;
    }

    bool buildCounting() {
        // `countLit` stands for all three programs. It is reset when any of them fails, so a later
        // call tries again instead of reporting success.
        if (countLit)
            return true;
        countLit = GlProgram::build("count lit", shaders::kLitVertex, shaders::kCountFragment);
        countUnlit =
            GlProgram::build("count unlit", shaders::kUnlitVertex, shaders::kCountFragment);
        countSky = GlProgram::build("count sky", shaders::kSkyVertex, shaders::kCountFragment);
        if (!countLit || !countUnlit || !countSky) {
            countLit.reset();
            return false;
        }
        countLitViewProjection = countLit->uniform("uViewProjection");
        countUnlitViewProjection = countUnlit->uniform("uViewProjection");
        return true;
    }

    // --- Profiling -----------------------------------------------------------------------

    void beginPass(RenderPass p) {
        // Does nothing while the same pass goes on, so it can be called before each draw. It is
        // also silent during counting, which keeps the second drawing out of the times.
        if (!profiling || counting || (passOpen && p == profiledPass))
            return;
        endPass();
        // endPass() returns without waiting when no pass is open, so earlier GPU work is drained
        // here before the clock starts.
        glFinish();
        profiledPass = p;
        passOpen = true;
        passStart = SteadyClock::now();
    }

    void endPass() {
        if (!profiling || counting || !passOpen)
            return;
        // GL queues work and returns early; waiting makes the time cover the GPU's share as well.
        glFinish();
        PassFigures& f = profile[profiledPass];
        // Added rather than assigned, because a pass can come back within a frame, as when UI sits
        // between two runs of blended draws.
        f.ms += std::chrono::duration<double, std::milli>(SteadyClock::now() - passStart).count();
        passOpen = false;
    }

    // Draws the frame again at full size through the counting shaders, one pass at a time,
    // and adds up the fragments each pass shaded. Masks are left out, so UI inside a mask
    // counts whole.
    void countFragments(const Frame& f, int width, int height, GLuint target) {
        if (!buildCounting() || !counts.ensure(width, height))
            return;
        counting = true;
        glBindFramebuffer(GL_FRAMEBUFFER, counts.framebuffer);
        glViewport(0, 0, width, height);
        // Depth is cleared just this once. Each run then tests against the depth of the runs
        // before it, so sky or blended fragments behind opaque surfaces are not counted.
        clear(true, Color{0, 0, 0, 0});
        countPixels.resize(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Handles one run of neighbouring commands of the same pass at a time. Opaque, Opaque,
        // Sky, Blended, Ui makes four runs, each with its own colour clear and read back.
        for (size_t i = 0; i < f.commands.size();) {
            const RenderPass p = passOf(f.commands[i]);
            size_t end = i;
            while (end < f.commands.size() && passOf(f.commands[end]) == p)
                ++end;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            draw(f, i, end);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, countPixels.data());
            // Draws add up in the red byte of each pixel, and the sum over the pixels is the
            // figure for the run. An 8-bit channel stops at 255.
            double fragments = 0;
            for (size_t px = 0; px < countPixels.size(); px += 4)
                fragments += countPixels[px];
            PassFigures& figures = profile[p];
            // The max drops a negative starting value, so it does not eat into the first run's
            // sum; later runs of the pass add to it.
            figures.samples = std::max(figures.samples, 0.0) + fragments;
            i = end;
        }
        counting = false;
        glBindFramebuffer(GL_FRAMEBUFFER, target);
    }

    // Counting adds where drawing would blend or replace, and ignores the stencil.
    void countState() {
        // Called after a draw has set its usual state, so it replaces blending and stencil while
        // the depth test and culling stay as in the real frame.
        applyStencil({});
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }

    // Particles without a texture of their own show as soft round puffs.
    static GLuint makeSoftDisc() {
        constexpr int kSize = 64;
        std::vector<uint8_t> px(kSize * kSize * 4);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Maps pixel centres to the range -1 to 1: x = 0 gives about -0.984 and x = 63
                // about 0.984, so the disc is symmetric.
                const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
                const float r = std::sqrt(dx * dx + dy * dy);
                const float a = std::clamp(1 - r, 0.0f, 1.0f);
                uint8_t* p = &px[(y * kSize + x) * 4];
                // The colour is white even where alpha is 0, so filtering at the rim does not pull
                // in a dark edge.
                p[0] = p[1] = p[2] = 255;
                // Smooths the falloff so it is flat at centre and rim: a = 0.5 gives 0.25 * 2 =
                // 0.5, stored as 127, and a = 0.25 gives about 0.156, stored as 39.
                p[3] = static_cast<uint8_t>(a * a * (3 - 2 * a) * 255);
            }
        return uploadTexture(kSize, kSize, px.data());
    }

    // Plain white multiplies by one: the fetch can be skipped.
    static bool textured(const TextureRef& t) {
        // Has to agree with textureOf(): the cases that return false here are the ones that bind
        // the white texture there.
        return !(t.builtin == TextureRef::Builtin::White ||
                 (t.builtin == TextureRef::Builtin::Asset && !t.asset));
    }

    GLuint textureOf(const TextureRef& t) {
        switch (t.builtin) {
            case TextureRef::Builtin::Asset:
                // Passing the frame number lets the cache tell which textures are still in use
                // when it is swept.
                return t.asset ? textures.get(*t.asset, frame) : white;
            case TextureRef::Builtin::SoftDisc:
                return softDisc;
            case TextureRef::Builtin::Glyphs:
                return glyphTexture;
            case TextureRef::Builtin::White:
                break;
        }
        return white;
    }

    // --- Drawing -------------------------------------------------------------------------

    void uploadGlyphs() {
        if (!atlas.startsAfresh() && atlas.pending().empty())
            return;
        glBindTexture(GL_TEXTURE_2D, glyphTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
        constexpr GLint kInternal = GL_LUMINANCE_ALPHA;
        constexpr GLenum kFormat = GL_LUMINANCE_ALPHA;
        constexpr size_t kTexel = 2;
#else
        constexpr GLint kInternal = GL_R8;
        constexpr GLenum kFormat = GL_RED;
        constexpr size_t kTexel = 1;
#endif
        if (atlas.startsAfresh()) {
            // All clear first: filtering reads the gaps between glyphs.
            const int side = atlas.size();
            glTexImage2D(GL_TEXTURE_2D, 0, kInternal, side, side, 0, kFormat, GL_UNSIGNED_BYTE,
                         nullptr);
            constexpr int kRows = 64;
            const std::vector<uint8_t> clearRows(static_cast<size_t>(side) * kRows * kTexel);
            for (int y = 0; y < side; y += kRows)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, side, std::min(kRows, side - y), kFormat,
                                GL_UNSIGNED_BYTE, clearRows.data());
        }
        const uint8_t* coverage = atlas.pendingCoverage().data();
        for (const GlyphAtlas::Pending& g : atlas.pending()) {
            const uint8_t* texels = coverage + g.offset;
#ifdef __EMSCRIPTEN__
            const size_t count = static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
            glyphTexels.resize(count * kTexel);
            for (size_t i = 0; i < count; ++i) {
                glyphTexels[2 * i] = 255;
                glyphTexels[2 * i + 1] = texels[i];
            }
            texels = glyphTexels.data();
#endif
            glTexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, g.width, g.height, kFormat,
                            GL_UNSIGNED_BYTE, texels);
        }
        atlas.pendingTaken();
    }

    // Grows `buffer` (bound to `target`) to hold `bytes` and writes them at its start.
    static void upload(GLenum target, size_t& capacity, size_t bytes, const void* data) {
        if (bytes > capacity) {
            // At least doubling keeps steady growth from reallocating each frame: at a capacity of
            // 1000 bytes, a need of 1200 gives 2000, and a need of 5000 gives 5000.
            capacity = std::max(bytes, capacity * 2);
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        }
        if (bytes > 0)
            glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }

    void uploadFrame(const Frame& f) {
        // The index buffer binding belongs to the vertex array, so this array must be bound for
        // the index upload to reach `streamIndices`.
        glBindVertexArray(streamArray);
        glBindBuffer(GL_ARRAY_BUFFER, streamVertices);
        upload(GL_ARRAY_BUFFER, streamVertexCapacity, f.vertices.size() * sizeof(StreamVertex),
               f.vertices.data());
        upload(GL_ELEMENT_ARRAY_BUFFER, streamIndexCapacity, f.indices.size() * sizeof(uint32_t),
               f.indices.data());
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        upload(GL_ARRAY_BUFFER, instanceCapacity, f.instances.size() * sizeof(MeshInstance),
               f.instances.data());
    }

    // What stays the same through the frame goes to each built program once; one built
    // during the frame gets it when it is built.
    void setFrameUniforms(const FrameView& v) {
        for (LitProgram& l : lit)
            if (l.program)
                frameUniforms(l, v);
        for (UnlitProgram& u : unlit)
            if (u.program)
                frameUniforms(u, v);
        for (SkyProgram* s : {&sky, &sunDisc})
            if (s->program)
                frameUniforms(*s, v);
    }

    void frameUniforms(const LitProgram& l, const FrameView& v) {
        const Color h = settings.skyHorizon;
        const LitUniforms& at = l.at;
        l.program->use();
        glUniformMatrix4fv(at.viewProjection, 1, GL_FALSE, v.viewProjection.m);
        glUniform1i(at.texture, 0);
        glUniform3f(at.lightDirection, v.lightDirection.x, v.lightDirection.y, v.lightDirection.z);
        glUniform3f(at.lightColor, v.lightColor.r, v.lightColor.g, v.lightColor.b);
        glUniform3f(at.ambient, v.ambient.r, v.ambient.g, v.ambient.b);
        glUniform3f(at.cameraPosition, v.cameraPosition.x, v.cameraPosition.y, v.cameraPosition.z);
        glUniform3f(at.fogColor, h.r, h.g, h.b);
        glUniform2f(at.fogRange, settings.fogStart, settings.fogEnd);
    }

    void frameUniforms(UnlitProgram& u, const FrameView& v) {
        const Color h = settings.skyHorizon;
        u.program->use();
        glUniform1i(u.at.texture, 0);
        glUniform3f(u.at.cameraPosition, v.cameraPosition.x, v.cameraPosition.y,
                    v.cameraPosition.z);
        glUniform3f(u.at.fogColor, h.r, h.g, h.b);
        glUniform2f(u.at.fogRange, settings.fogStart, settings.fogEnd);
        u.space = -1;
    }

    void frameUniforms(const SkyProgram& s, const FrameView& v) {
        const SkyUniforms& at = s.at;
        const Color z = settings.skyZenith, h = settings.skyHorizon, n = settings.skyNadir;
        s.program->use();
        glUniformMatrix4fv(at.inverseViewProjection, 1, GL_FALSE, v.viewProjection.inverse().m);
        glUniform3f(at.cameraPosition, v.cameraPosition.x, v.cameraPosition.y, v.cameraPosition.z);
        glUniform3f(at.zenith, z.r, z.g, z.b);
        glUniform3f(at.horizon, h.r, h.g, h.b);
        glUniform3f(at.nadir, n.r, n.g, n.b);
        glUniform3f(at.lightDirection, v.lightDirection.x, v.lightDirection.y, v.lightDirection.z);
        glUniform3f(at.lightColor, v.lightColor.r, v.lightColor.g, v.lightColor.b);
        if (&s == &sunDisc && v.sunDisc) {
            const Vec2 low = v.sunDisc->min(), high = v.sunDisc->max();
            glUniform4f(at.discBounds, low.x, low.y, high.x, high.y);
        }
    }

    void applyStencil(const StencilState& s) {
        if (!s.enabled) {
            glDisable(GL_STENCIL_TEST);
            // A mask drawn with `writeColor` off leaves the colour channels closed. Without
            // opening them here, the next unmasked draw would show nothing.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            return;
        }
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(compareOf(s.compare), s.reference, static_cast<GLuint>(s.readMask));
        glStencilMask(static_cast<GLuint>(s.writeMask));
        const GLenum pass = s.op == StencilState::Op::Replace ? GL_REPLACE : GL_KEEP;
        // The stencil changes only where both the stencil and the depth test pass.
        glStencilOp(GL_KEEP, GL_KEEP, pass);
        const GLboolean w = s.writeColor ? GL_TRUE : GL_FALSE;
        glColorMask(w, w, w, w);
    }

    // Points the mesh's per-instance attributes at its run of the frame's instances.
    void bindInstances(uint32_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const GLsizei stride = sizeof(MeshInstance);
        // The offset into the buffer takes the place of a base instance, which ES 3.0 draws do not
        // have: first = 5 starts five strides in.
        const uintptr_t base = static_cast<uintptr_t>(first) * stride;
        // An attribute holds at most four floats, so the matrix takes four locations, one per
        // column and 16 bytes apart. The normal matrix below takes three, 12 bytes apart.
        for (GLuint col = 0; col < 4; ++col) {
            const GLuint at = shaders::kInstanceModelLocation + col;
            glEnableVertexAttribArray(at);
            glVertexAttribPointer(at, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(MeshInstance, model) +
                                                          col * 4 * sizeof(float)));
            // A divisor of 1 steps the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(at, 1);
        }
        for (GLuint col = 0; col < 3; ++col) {
            const GLuint at = shaders::kInstanceNormalLocation + col;
            glEnableVertexAttribArray(at);
            glVertexAttribPointer(
                at, 3, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>(base + offsetof(MeshInstance, normalMatrix) +
                                        col * 3 * sizeof(float)));
            glVertexAttribDivisor(at, 1);
        }
    }

    void drawMesh(const DrawCommand& c) {
        const GlMesh& mesh = meshes.get(*c.mesh, frame);
        if (counting) {
            countLit->use();
        } else {
            const LitProgram* built = litProgram(litVariantOf(c, mesh));
            if (!built)
                return;
            built->program->use();
            glUniform4f(built->at.color, c.color.r, c.color.g, c.color.b, c.color.a);
            glUniform1f(built->at.flat, c.flat ? 1.0f : 0.0f);
        }
        applyStencil({});
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(c.transparent ? GL_FALSE : GL_TRUE);
        if (c.transparent) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        // Front faces wind clockwise in this left-handed world.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        if (counting)
            countState();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textureOf(c.meshTexture));
        glBindSampler(0, 0);
        glBindVertexArray(mesh.vertexArray);
        bindInstances(c.firstInstance);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, mesh.indexType, nullptr,
                                static_cast<GLsizei>(c.instanceCount));
        count(mesh.indexCount / 3 * static_cast<int>(c.instanceCount));
    }

    void drawSky(const FrameView& v) {
        if (!counting && !skyPrograms())
            return;
        (counting ? countSky : sky.program)->use();
        applyStencil({});
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        // Under everything else, which is drawn over it: no depth to test or keep.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        if (counting)
            countState();
        glBindVertexArray(emptyArray);
        // Runs of the cells no ground hides, each cell its six corners in row order. A lit
        // program that did not build leaves its ground undrawn, so then the sky goes down whole.
        const bool trustHidden = !litFailed;
        for (int cell = 0; cell < kSkyCells;) {
            if (trustHidden && v.skyHidden[static_cast<size_t>(cell)]) {
                ++cell;
                continue;
            }
            const int first = cell;
            while (cell < kSkyCells && !(trustHidden && v.skyHidden[static_cast<size_t>(cell)]))
                ++cell;
            glDrawArrays(GL_TRIANGLES, first * 6, (cell - first) * 6);
            count((cell - first) * 2);
        }
        if (counting || !v.sunDisc)
            return;
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        sunDisc.program->use();
        glDrawArrays(GL_TRIANGLES, 0, shaders::kSkyDiscVertices);
        count(shaders::kSkyDiscVertices / 3);
    }

    void drawStream(const FrameView& v, const DrawCommand& c) {
        const Mat4& vp =
            c.state.space == StreamSpace::World ? v.viewProjection : v.screenProjection;
        if (counting) {
            countUnlit->use();
            glUniformMatrix4fv(countUnlitViewProjection, 1, GL_FALSE, vp.m);
        } else {
            UnlitProgram* built = unlitProgram(unlitVariantOf(c));
            if (!built)
                return;
            UnlitProgram& u = *built;
            u.program->use();
            const int space = static_cast<int>(c.state.space);
            if (u.space != space) {
                glUniformMatrix4fv(u.at.viewProjection, 1, GL_FALSE, vp.m);
                u.space = space;
            }
        }
        applyStencil(c.state.stencil);
        if (c.state.depthTest) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (counting)
            countState();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textureOf(c.state.texture));
        glBindSampler(0, c.state.mipmapped ? 0 : screenSampler);
        glBindVertexArray(streamArray);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(c.first) * 4));
        count(static_cast<int>(c.count / 3));
    }

    // The scene target over the whole window, filtered; every pixel is written, so nothing
    // needs clearing first.
    void drawScaledScene() {
        GlProgram* program = copyProgram();
        if (!program)
            return;
        program->use();
        applyStencil({});
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene.color);
        glBindVertexArray(emptyArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        count(1);
    }

    void count(int triangles) {
        // The repeated drawing for fragment counts must not show up in the frame's own figures.
        if (counting)
            return;
        ++stats.drawCalls;
        stats.triangles += triangles;
        if (profiling)
            ++profile[profiledPass].drawCalls;
    }

    void draw(const Frame& f, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const DrawCommand& c = f.commands[i];
            beginPass(passOf(c));
            switch (c.kind) {
                case DrawCommand::Kind::Mesh:
                    drawMesh(c);
                    break;
                case DrawCommand::Kind::Sky:
                    drawSky(f.view);
                    break;
                case DrawCommand::Kind::Stream:
                    drawStream(f.view, c);
                    break;
            }
        }
    }

    // Clears what the frame is about to draw on. Where a camera looks, the sky covers every
    // pixel, so the colour is left as it is.
    void clear(bool color, const Color& bg) {
        beginPass(RenderPass::Clear);
        // Scissor and write masks also limit glClear, and earlier draws leave depth writes off or
        // a partial stencil mask behind, so they are all opened first.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
        // The alpha of `bg` is not used; the target is cleared opaque.
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClearDepthf(1);
        glClearStencil(0);
        glClear((color ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    void render(const World& world, int width, int height) {
        ++frame;
        stats = {};
        if (profiling) {
            profile = {};
            profile.width = width;
            profile.height = height;
        }
        // Texts built before the atlas was installed, or against an atlas that filled up and
        // starts afresh now, hold texture coordinates that no longer hold.
        const bool rebuildTexts = textsStale || atlas.overflowed();
        if (atlas.overflowed())
            atlas.clear();
        if (rebuildTexts)
            for (Text* t : world.findAll<Text>())
                t->setVerticesDirty();
        textsStale = false;

        const Frame& f = builder.build(world, width, height, Time::time());
        const bool hasCamera = f.view.hasCamera;
        // The GPU copies of this frame's meshes and textures are made first, so the caches'
        // own bookkeeping stays in the leak check; from here on only GL runs, and the driver
        // keeps what it builds for new state.
        for (const DrawCommand& c : f.commands) {
            if (c.kind == DrawCommand::Kind::Mesh) {
                meshes.get(*c.mesh, frame);
                textureOf(c.meshTexture);
            } else if (c.kind == DrawCommand::Kind::Stream) {
                textureOf(c.state.texture);
            }
        }
        const DriverAllocations driverAllocations;
        uploadGlyphs();
        uploadFrame(f);
        view = &f.view;
        setFrameUniforms(f.view);

        GLint bound = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        const GLuint target = static_cast<GLuint>(bound);
        // The UI drawn after everything of the scene is drawn at full size, over the scaled
        // scene; UI that sorts among the scene's renderers is part of the scene.
        size_t split = f.commands.size();
        while (split > 0 && passOf(f.commands[split - 1]) == RenderPass::Ui)
            --split;
        const float scale = scaler.scale();
        const int sw = std::max(1, static_cast<int>(std::lround(width * scale)));
        const int sh = std::max(1, static_cast<int>(std::lround(height * scale)));
        const bool scaled = hasCamera && (sw < width || sh < height) && scene.ensure(sw, sh);
        stats.renderScale = scaled ? scale : 1;

        if (scaled) {
            glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer);
            glViewport(0, 0, sw, sh);
            clear(false, settings.skyHorizon);
            draw(f, 0, split);
            beginPass(RenderPass::Upscale);
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, width, height);
            drawScaledScene();
            // The UI's masks need a clean stencil at full size. Depth and stencil share one
            // buffer, which clears fastest whole.
            const bool masks =
                std::any_of(f.commands.begin() + static_cast<ptrdiff_t>(split), f.commands.end(),
                            [](const DrawCommand& c) { return c.state.stencil.enabled; });
            if (masks) {
                beginPass(RenderPass::Clear);
                glDepthMask(GL_TRUE);
                glStencilMask(0xFF);
                glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            }
            draw(f, split, f.commands.size());
        } else {
            glViewport(0, 0, width, height);
            clear(!hasCamera, hasCamera ? settings.skyHorizon : settings.background);
            draw(f, 0, f.commands.size());
        }
        endPass();
        if (profiling) {
            countLit->use();
            glUniformMatrix4fv(countLitViewProjection, 1, GL_FALSE, f.view.viewProjection.m);
            countFragments(f, width, height, target);
        }
        glBindVertexArray(0);
        glBindSampler(0, 0);
        applyStencil({});
        glDepthMask(GL_TRUE);
        view = nullptr;

        if (frame % kCollectEvery == 0) {
            meshes.collect(frame, kIdleFrames);
            textures.collect(frame, kIdleFrames);
        }
    }
};

GlRenderer::GlRenderer(std::unique_ptr<Impl> i) : impl(std::move(i)) {}

GlRenderer::~GlRenderer() {
    // Another renderer's atlas may be the one installed by now.
    if (Text::glyphSource() == &impl->atlas)
        Text::setGlyphSource(nullptr);
}

// Returns null when a program fails to build, and Text is then left untouched. The atlas address
// given to Text stays valid because Impl lives on the heap and only its pointer moves.
std::unique_ptr<GlRenderer> GlRenderer::create(RenderSettings settings) {
    auto impl = std::make_unique<Impl>(std::move(settings));
    if (!impl->build())
        return nullptr;
    Text::setGlyphSource(&impl->atlas);
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

void GlRenderer::render(const World& world, int width, int height) {
    impl->render(world, width, height);
}

// Reads RGBA bytes from the framebuffer bound for reading, bottom row first as GL does: 3 × 2
// pixels give 24 bytes. A width or height of zero or less gives an empty result without a GL call.
std::vector<uint8_t> GlRenderer::readPixels(int width, int height) {
    std::vector<uint8_t> out(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4);
    if (out.empty())
        return out;
    // Rows are packed tight; the default alignment of 4 would pad odd widths.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

// Figures of the last render(), which resets them at its start.
FrameStats GlRenderer::lastFrameStats() const {
    return impl->stats;
}

// The scale is read inside render(), so a new mode shows from the next frame on.
void GlRenderer::setRenderScale(const RenderScaleMode& mode) {
    impl->scaler.setMode(mode);
}

void GlRenderer::frameDone(double seconds) {
    impl->scaler.frameDone(seconds);
}

// Stays off when the counting shaders fail to build. Turning it on may compile them, so the
// context must be current.
void GlRenderer::setProfiling(bool on) {
    impl->profiling = on && impl->buildCounting();
}

// Holds the last profiled frame; it is reset only while profiling is on, so the figures remain
// after it is turned off.
const FrameProfile& GlRenderer::lastProfile() const {
    return impl->profile;
}

const char* GlRenderer::passName(RenderPass p) {
    switch (p) {
        case RenderPass::Clear:
            return "clear";
        case RenderPass::Opaque:
            return "opaque";
        case RenderPass::Sky:
            return "sky";
        case RenderPass::Blended:
            return "blended";
        case RenderPass::Ui:
            return "ui";
        case RenderPass::Upscale:
            return "upscale";
    }
    return "?";
}

// Blocks until the GPU has completed all work issued so far.
void GlRenderer::finish() {
    glFinish();
}

const RenderSettings& GlRenderer::settings() const {
    return impl->settings;
}

// The reference is good for as long as the renderer lives.
const GlyphAtlas& GlRenderer::glyphs() const {
    return impl->atlas;
}

}  // namespace gs
