#include "platform/render/gl/GlRenderer.h"

#include "platform/core/World.h"
#include "platform/render/gl/FrameBuilder.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlTextureCache.h"
#include "platform/render/gl/GlyphAtlas.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"

#include <epoxy/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace gs {

namespace {

// Frames an unused mesh or texture stays on the GPU, and how often the caches are swept.
constexpr int64_t kIdleFrames = 300;
constexpr int64_t kCollectEvery = 60;

// The GL driver compiles its own code for a draw the first time it sees its state and keeps
// it until the process ends; the leak checker would report that as ours. Only GL calls run
// inside, so everything the game allocates is still checked.
class DriverAllocations {
public:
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
    GLint model, viewProjection, normalMatrix, texture, color, flat, lightDirection, lightColor,
        ambient, cameraPosition, fogColor, fogRange;
};
struct UnlitUniforms {
    GLint viewProjection, texture, fog, cameraPosition, fogColor, fogRange;
};
struct SkyUniforms {
    GLint inverseViewProjection, cameraPosition, zenith, horizon, nadir, lightDirection, lightColor;
};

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

struct GlRenderer::Impl {
    RenderSettings settings;
    GlyphAtlas atlas;
    std::unique_ptr<GlProgram> lit, unlit, sky;
    LitUniforms litAt{};
    UnlitUniforms unlitAt{};
    SkyUniforms skyAt{};
    GlMeshCache meshes;
    GlTextureCache textures;
    GLuint white = 0, softDisc = 0, glyphTexture = 0;
    GLuint streamArray = 0, streamVertices = 0, streamIndices = 0, emptyArray = 0;
    size_t streamVertexCapacity = 0, streamIndexCapacity = 0;
    int64_t frame = 0;
    bool textsStale = true;
    FrameStats stats;

    FrameBuilder builder;

    Impl(RenderSettings s)
        : settings(std::move(s)),
          atlas(GlyphAtlas::resolveFontFile(settings.font), settings.fontFace) {}

    ~Impl() {
        GLuint textureIds[] = {white, softDisc, glyphTexture};
        glDeleteTextures(3, textureIds);
        GLuint buffers[] = {streamVertices, streamIndices};
        glDeleteBuffers(2, buffers);
        GLuint arrays[] = {streamArray, emptyArray};
        glDeleteVertexArrays(2, arrays);
    }

    bool build() {
        lit = GlProgram::build("lit", shaders::kLitVertex, shaders::kLitFragment);
        unlit = GlProgram::build("unlit", shaders::kUnlitVertex, shaders::kUnlitFragment);
        sky = GlProgram::build("sky", shaders::kSkyVertex, shaders::kSkyFragment);
        if (!lit || !unlit || !sky)
            return false;
        litAt = {lit->uniform("uModel"),          lit->uniform("uViewProjection"),
                 lit->uniform("uNormalMatrix"),   lit->uniform("uTexture"),
                 lit->uniform("uColor"),          lit->uniform("uFlat"),
                 lit->uniform("uLightDirection"), lit->uniform("uLightColor"),
                 lit->uniform("uAmbient"),        lit->uniform("uCameraPosition"),
                 lit->uniform("uFogColor"),       lit->uniform("uFogRange")};
        unlitAt = {unlit->uniform("uViewProjection"),
                   unlit->uniform("uTexture"),
                   unlit->uniform("uFog"),
                   unlit->uniform("uCameraPosition"),
                   unlit->uniform("uFogColor"),
                   unlit->uniform("uFogRange")};
        skyAt = {sky->uniform("uInverseViewProjection"),
                 sky->uniform("uCameraPosition"),
                 sky->uniform("uZenith"),
                 sky->uniform("uHorizon"),
                 sky->uniform("uNadir"),
                 sky->uniform("uLightDirection"),
                 sky->uniform("uLightColor")};

        const uint8_t whitePixel[4] = {255, 255, 255, 255};
        white = uploadTexture(1, 1, whitePixel);
        softDisc = makeSoftDisc();

        glGenTextures(1, &glyphTexture);
        glBindTexture(GL_TEXTURE_2D, glyphTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas.pixels().data());
        atlas.takeDirtyRows();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Coverage in the red channel reads as white with that alpha, so text draws through
        // the same shader as images.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);

        glGenVertexArrays(1, &emptyArray);
        glGenVertexArrays(1, &streamArray);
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

    // Particles without a texture of their own show as soft round puffs.
    static GLuint makeSoftDisc() {
        constexpr int kSize = 64;
        std::vector<uint8_t> px(kSize * kSize * 4);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
                const float r = std::sqrt(dx * dx + dy * dy);
                const float a = std::clamp(1 - r, 0.0f, 1.0f);
                uint8_t* p = &px[(y * kSize + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(a * a * (3 - 2 * a) * 255);
            }
        return uploadTexture(kSize, kSize, px.data());
    }

    GLuint textureOf(const TextureRef& t) {
        switch (t.builtin) {
            case TextureRef::Builtin::Asset:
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
        auto rows = atlas.takeDirtyRows();
        if (!rows)
            return;
        glBindTexture(GL_TEXTURE_2D, glyphTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(
            GL_TEXTURE_2D, 0, 0, rows->first, GlyphAtlas::kSize, rows->second - rows->first, GL_RED,
            GL_UNSIGNED_BYTE,
            atlas.pixels().data() + static_cast<size_t>(rows->first) * GlyphAtlas::kSize);
    }

    void uploadStream(const Frame& f) {
        const auto& vertices = f.vertices;
        const auto& indices = f.indices;
        glBindVertexArray(streamArray);
        glBindBuffer(GL_ARRAY_BUFFER, streamVertices);
        const size_t vbytes = vertices.size() * sizeof(StreamVertex);
        if (vbytes > streamVertexCapacity) {
            streamVertexCapacity = std::max(vbytes, streamVertexCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamVertexCapacity), nullptr,
                         GL_STREAM_DRAW);
        }
        if (vbytes > 0)
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), vertices.data());
        const size_t ibytes = indices.size() * sizeof(uint32_t);
        if (ibytes > streamIndexCapacity) {
            streamIndexCapacity = std::max(ibytes, streamIndexCapacity * 2);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamIndexCapacity),
                         nullptr, GL_STREAM_DRAW);
        }
        if (ibytes > 0)
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes),
                            indices.data());
        glBindVertexArray(0);
    }

    void setFog(GLint color, GLint range) {
        const Color h = settings.skyHorizon;
        glUniform3f(color, h.r, h.g, h.b);
        glUniform2f(range, settings.fogStart, settings.fogEnd);
    }

    void applyStencil(const StencilState& s) {
        if (!s.enabled) {
            glDisable(GL_STENCIL_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            return;
        }
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(compareOf(s.compare), s.reference, static_cast<GLuint>(s.readMask));
        glStencilMask(static_cast<GLuint>(s.writeMask));
        const GLenum pass = s.op == StencilState::Op::Replace ? GL_REPLACE : GL_KEEP;
        glStencilOp(GL_KEEP, GL_KEEP, pass);
        const GLboolean w = s.writeColor ? GL_TRUE : GL_FALSE;
        glColorMask(w, w, w, w);
    }

    void drawMesh(const FrameView& v, const DrawCommand& c) {
        const GlMesh& mesh = meshes.get(*c.mesh, frame);
        lit->use();
        glUniformMatrix4fv(litAt.model, 1, GL_FALSE, c.model.m);
        glUniformMatrix4fv(litAt.viewProjection, 1, GL_FALSE, v.viewProjection.m);
        glUniformMatrix3fv(litAt.normalMatrix, 1, GL_FALSE, c.normalMatrix);
        glUniform1i(litAt.texture, 0);
        glUniform4f(litAt.color, c.color.r, c.color.g, c.color.b, c.color.a);
        glUniform1f(litAt.flat, c.flat ? 1.0f : 0.0f);
        glUniform3f(litAt.lightDirection, v.lightDirection.x, v.lightDirection.y,
                    v.lightDirection.z);
        glUniform3f(litAt.lightColor, v.lightColor.r, v.lightColor.g, v.lightColor.b);
        glUniform3f(litAt.ambient, v.ambient.r, v.ambient.g, v.ambient.b);
        glUniform3f(litAt.cameraPosition, v.cameraPosition.x, v.cameraPosition.y,
                    v.cameraPosition.z);
        setFog(litAt.fogColor, litAt.fogRange);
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
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textureOf(c.meshTexture));
        glBindVertexArray(mesh.vertexArray);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += mesh.indexCount / 3;
    }

    void drawSky(const FrameView& v) {
        sky->use();
        const Mat4 inv = v.viewProjection.inverse();
        glUniformMatrix4fv(skyAt.inverseViewProjection, 1, GL_FALSE, inv.m);
        glUniform3f(skyAt.cameraPosition, v.cameraPosition.x, v.cameraPosition.y,
                    v.cameraPosition.z);
        const Color z = settings.skyZenith, h = settings.skyHorizon, n = settings.skyNadir;
        glUniform3f(skyAt.zenith, z.r, z.g, z.b);
        glUniform3f(skyAt.horizon, h.r, h.g, h.b);
        glUniform3f(skyAt.nadir, n.r, n.g, n.b);
        glUniform3f(skyAt.lightDirection, v.lightDirection.x, v.lightDirection.y,
                    v.lightDirection.z);
        glUniform3f(skyAt.lightColor, v.lightColor.r, v.lightColor.g, v.lightColor.b);
        applyStencil({});
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        // At the far plane, only where no opaque surface was drawn.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glBindVertexArray(emptyArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        stats.triangles += 1;
    }

    void drawStream(const FrameView& v, const DrawCommand& c) {
        unlit->use();
        const Mat4& vp =
            c.state.space == StreamSpace::World ? v.viewProjection : v.screenProjection;
        glUniformMatrix4fv(unlitAt.viewProjection, 1, GL_FALSE, vp.m);
        glUniform1i(unlitAt.texture, 0);
        glUniform1f(unlitAt.fog, c.state.fog ? 1.0f : 0.0f);
        glUniform3f(unlitAt.cameraPosition, v.cameraPosition.x, v.cameraPosition.y,
                    v.cameraPosition.z);
        setFog(unlitAt.fogColor, unlitAt.fogRange);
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
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textureOf(c.state.texture));
        glBindVertexArray(streamArray);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(c.first) * 4));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(c.count / 3);
    }

    void render(const World& world, int width, int height) {
        ++frame;
        stats = {};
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
        uploadGlyphs();
        uploadStream(f);

        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
        const Color bg = hasCamera ? settings.skyHorizon : settings.background;
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClearDepthf(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        const DriverAllocations driverAllocations;
        for (const DrawCommand& c : f.commands) {
            switch (c.kind) {
                case DrawCommand::Kind::Mesh:
                    drawMesh(f.view, c);
                    break;
                case DrawCommand::Kind::Sky:
                    drawSky(f.view);
                    break;
                case DrawCommand::Kind::Stream:
                    drawStream(f.view, c);
                    break;
            }
        }
        glBindVertexArray(0);
        applyStencil({});
        glDepthMask(GL_TRUE);

        if (frame % kCollectEvery == 0) {
            meshes.collect(frame, kIdleFrames);
            textures.collect(frame, kIdleFrames);
        }
    }
};

GlRenderer::GlRenderer(std::unique_ptr<Impl> i) : impl(std::move(i)) {}

GlRenderer::~GlRenderer() {
    Text::setGlyphSource(nullptr);
}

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

std::vector<uint8_t> GlRenderer::readPixels(int width, int height) {
    std::vector<uint8_t> out(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4);
    if (out.empty())
        return out;
    // Rows are packed tight; the default alignment of 4 would pad odd widths.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

FrameStats GlRenderer::lastFrameStats() const {
    return impl->stats;
}

void GlRenderer::finish() {
    glFinish();
}

const RenderSettings& GlRenderer::settings() const {
    return impl->settings;
}

const GlyphAtlas& GlRenderer::glyphs() const {
    return impl->atlas;
}

}  // namespace gs
