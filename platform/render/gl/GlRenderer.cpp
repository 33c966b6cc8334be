#include "platform/render/gl/GlRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlTextureCache.h"
#include "platform/render/gl/GlyphAtlas.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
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

struct StreamVertex {
    float position[3];
    Color32 color;
    float uv[2];
};

enum class Space { World, Screen };

// Everything a run of streamed triangles must share to go down in one draw call.
struct StreamState {
    Space space = Space::World;
    GLuint texture = 0;
    bool blend = true;
    bool depthTest = true;
    bool fog = true;
    StencilState stencil;
    bool operator==(const StreamState&) const = default;
};

struct Command {
    enum class Kind { Mesh, Sky, Stream };
    Kind kind = Kind::Stream;
    StreamState state;
    uint32_t first = 0, count = 0;
    // Meshes.
    const GlMesh* mesh = nullptr;
    Mat4 model;
    float normalMatrix[9] = {};
    Color color;
    GLuint meshTexture = 0;
    bool flat = true;
    bool transparent = false;
};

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

Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The inverse transpose of the model matrix's upper 3×3, column-major, for normals.
void normalMatrixOf(const Mat4& model, float out[9]) {
    const Mat4 inv = model.inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out[c * 3 + r] = inv.at(c, r);
}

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

    // This frame's work.
    std::vector<StreamVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Command> commands;
    Mat4 viewProjection, screenProjection;
    Vec3 cameraPosition, cameraRight, cameraUp;
    Vec3 lightDirection;
    Color lightColor, ambient;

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

    GLuint textureOf(const Texture* t) { return t ? textures.get(*t, frame) : white; }

    // --- Building the frame -------------------------------------------------------------

    void setUpView(const World& world, int width, int height) {
        Camera* cam = Camera::main();
        if (!cam)
            cam = world.findFirst<Camera>();
        if (cam) {
            viewProjection = cam->projectionMatrix() * cam->viewMatrix();
            const Transform& t = cam->transform();
            cameraPosition = t.position();
            cameraRight = t.right();
            cameraUp = t.up();
        }
        const Vec2 screen = Canvas::screenSize();
        const float sw = screen.x > 0 ? screen.x : static_cast<float>(width);
        const float sh = screen.y > 0 ? screen.y : static_cast<float>(height);
        screenProjection = Mat4::ortho(0, sw, 0, sh, -1, 1);

        if (const DirectionalLight* sun = world.findFirst<DirectionalLight>()) {
            lightDirection = sun->direction().normalized();
            lightColor = {sun->color.r * sun->intensity, sun->color.g * sun->intensity,
                          sun->color.b * sun->intensity, 1};
            ambient = sun->ambient;
        } else {
            lightDirection = Vec3{0.35f, -1, 0.45f}.normalized();
            lightColor = Color::white();
            ambient = DirectionalLight{}.ambient;
        }
        if (lightDirection.sqrLength() == 0)
            lightDirection = -Vec3::up();
    }

    uint32_t addVertex(Vec3 p, Color32 c, Vec2 uv) {
        vertices.push_back({{p.x, p.y, p.z}, c, {uv.x, uv.y}});
        return static_cast<uint32_t>(vertices.size() - 1);
    }

    void addQuadIndices(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        indices.insert(indices.end(), {a, b, c, a, c, d});
    }

    // Ends the geometry appended since `first` as a draw in `state`, joining the previous draw
    // when that one has the same state.
    void endStream(const StreamState& state, uint32_t first) {
        const uint32_t count = static_cast<uint32_t>(indices.size()) - first;
        if (count == 0)
            return;
        if (!commands.empty()) {
            Command& last = commands.back();
            if (last.kind == Command::Kind::Stream && last.state == state &&
                last.first + last.count == first) {
                last.count += count;
                return;
            }
        }
        Command c;
        c.kind = Command::Kind::Stream;
        c.state = state;
        c.first = first;
        c.count = count;
        commands.push_back(c);
    }

    void addMesh(MeshRenderer& r, bool transparent) {
        const Mesh* mesh = r.mesh();
        if (!mesh || mesh->indices.empty())
            return;
        static const Material kDefault = [] {
            Material m;
            m.color = {0.7f, 0.7f, 0.7f, 1};
            return m;
        }();
        const Material* mat = r.material() ? r.material() : &kDefault;
        Command c;
        c.kind = Command::Kind::Mesh;
        c.mesh = &meshes.get(*mesh, frame);
        c.model = r.transform().localToWorldMatrix();
        normalMatrixOf(c.model, c.normalMatrix);
        c.color = mat->color;
        c.meshTexture = textureOf(mat->texture.get());
        c.flat = mat->flatShading;
        c.transparent = transparent;
        commands.push_back(c);
    }

    void addSprite(const SpriteRenderer& s) {
        const Sprite* sprite = s.sprite();
        if (!sprite)
            return;
        Vec3 corners[4];
        Vec2 uvs[4];
        s.localCorners(corners);
        s.uvCorners(uvs);
        const Mat4 m = s.transform().localToWorldMatrix();
        const Color32 c = Color32::from(s.color());
        const uint32_t first = static_cast<uint32_t>(indices.size());
        uint32_t v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = addVertex(m.transformPoint(corners[i]), c, uvs[i]);
        addQuadIndices(v[0], v[1], v[2], v[3]);
        StreamState st;
        st.texture = textureOf(sprite->texture().get());
        endStream(st, first);
    }

    void addParticles(const ParticleSystem& ps) {
        const auto particles = ps.particles();
        if (particles.empty())
            return;
        const Material* mat = ps.material();
        const Color tint = mat ? mat->color : Color::white();
        // Far to near, so the puffs in front blend over those behind.
        std::vector<std::pair<float, size_t>> order(particles.size());
        for (size_t i = 0; i < particles.size(); ++i)
            order[i] = {(ps.worldPosition(particles[i]) - cameraPosition).sqrLength(), i};
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        const uint32_t first = static_cast<uint32_t>(indices.size());
        for (const auto& [d, i] : order) {
            const ParticleSystem::Particle& p = particles[i];
            const Vec3 at = ps.worldPosition(p);
            const float half = ps.sizeOf(p) * 0.5f;
            const Color32 c = Color32::from(multiply(ps.colorOf(p), tint));
            const Vec3 r = cameraRight * half, u = cameraUp * half;
            const uint32_t a = addVertex(at - r - u, c, {0, 0});
            const uint32_t b = addVertex(at - r + u, c, {0, 1});
            const uint32_t e = addVertex(at + r + u, c, {1, 1});
            const uint32_t f = addVertex(at + r - u, c, {1, 0});
            addQuadIndices(a, b, e, f);
        }
        StreamState st;
        st.texture = mat && mat->texture ? textureOf(mat->texture.get()) : softDisc;
        endStream(st, first);
    }

    void addTrail(const TrailRenderer& tr, double now) {
        // Head first: the object's position, then the laid points newest to oldest.
        struct Node {
            Vec3 p;
            float t;
        };
        std::vector<Node> nodes;
        nodes.reserve(tr.points().size() + 1);
        nodes.push_back({tr.transform().position(), 0});
        const float life = std::max(tr.time, 1e-4f);
        for (auto it = tr.points().rbegin(); it != tr.points().rend(); ++it)
            nodes.push_back(
                {it->position, std::clamp(static_cast<float>(now - it->time) / life, 0.0f, 1.0f)});
        if (nodes.size() < 2)
            return;
        const Material* mat = tr.material();
        const Color tint = mat ? mat->color : Color::white();
        const uint32_t first = static_cast<uint32_t>(indices.size());
        uint32_t prevA = 0, prevB = 0;
        bool havePrev = false;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Vec3 ahead = nodes[i > 0 ? i - 1 : i].p,
                       behind = nodes[i + 1 < nodes.size() ? i + 1 : i].p;
            const Vec3 along = ahead - behind;
            const Vec3 side = cross(along, cameraPosition - nodes[i].p).normalized();
            if (side.sqrLength() == 0)
                continue;
            const float half = tr.widthAt(nodes[i].t) * 0.5f;
            const Color32 c = Color32::from(multiply(tr.colorAt(nodes[i].t), tint));
            const uint32_t a = addVertex(nodes[i].p - side * half, c, {nodes[i].t, 0});
            const uint32_t b = addVertex(nodes[i].p + side * half, c, {nodes[i].t, 1});
            if (havePrev)
                addQuadIndices(prevA, prevB, b, a);
            prevA = a;
            prevB = b;
            havePrev = true;
        }
        StreamState st;
        st.texture = mat && mat->texture ? textureOf(mat->texture.get()) : white;
        endStream(st, first);
    }

    void addGraphic(Graphic& g, const StencilState& stencil) {
        RectTransform* rt = g.rectTransform();
        if (!rt)
            return;
        const UiMesh& mesh = g.mesh();
        if (mesh.indices.empty())
            return;
        const Mat4 toScreen = rt->localToScreen();
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        for (const UiVertex& v : mesh.vertices) {
            const Vec3 p = toScreen.transformPoint(v.position);
            vertices.push_back({{p.x, p.y, 0}, v.color, {v.uv.x, v.uv.y}});
        }
        const uint32_t first = static_cast<uint32_t>(indices.size());
        for (uint32_t i : mesh.indices)
            if (i < mesh.vertices.size())
                indices.push_back(base + i);
        StreamState st;
        st.space = Space::Screen;
        st.depthTest = false;
        st.fog = false;
        st.stencil = stencil;
        st.texture = dynamic_cast<const Text*>(&g) ? glyphTexture : textureOf(g.mainTexture());
        // A whole number of triangles, whatever the mesh effects left behind.
        indices.resize(first + (indices.size() - first) / 3 * 3);
        endStream(st, first);
    }

    void addCanvas(Canvas& canvas) {
        for (const UiDrawItem& d : canvas.drawList()) {
            if (!d.graphic)
                continue;
            if (d.kind == UiDrawItem::Kind::Graphic)
                addGraphic(*d.graphic, d.graphic->stencilForRendering());
            else if (d.mask)
                addGraphic(*d.graphic, d.mask->unmaskStencil());
        }
    }

    void addRenderer(Renderer& r) {
        if (auto* m = dynamic_cast<MeshRenderer*>(&r))
            addMesh(*m, r.pass() == Renderer::Pass::Sorted);
        else if (auto* s = dynamic_cast<SpriteRenderer*>(&r))
            addSprite(*s);
        else if (auto* p = dynamic_cast<ParticleSystem*>(&r))
            addParticles(*p);
        else if (auto* t = dynamic_cast<TrailRenderer*>(&r))
            addTrail(*t, Time::time());
    }

    static Command skyCommand() {
        Command c;
        c.kind = Command::Kind::Sky;
        return c;
    }

    void buildFrame(const World& world, bool hasCamera) {
        vertices.clear();
        indices.clear();
        commands.clear();
        const RenderQueue queue = RenderQueue::build(world, cameraPosition);
        bool skyDone = !hasCamera;
        for (const RenderItem& item : queue.items) {
            if (!hasCamera && item.pass != RenderItem::Pass::Overlay)
                continue;
            if (!skyDone && item.pass != RenderItem::Pass::Opaque) {
                commands.push_back(skyCommand());
                skyDone = true;
            }
            if (item.renderer)
                addRenderer(*item.renderer);
            else if (auto* canvas = dynamic_cast<Canvas*>(item.layer))
                addCanvas(*canvas);
        }
        if (!skyDone)
            commands.push_back(skyCommand());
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

    void uploadStream() {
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

    void drawMesh(const Command& c) {
        lit->use();
        glUniformMatrix4fv(litAt.model, 1, GL_FALSE, c.model.m);
        glUniformMatrix4fv(litAt.viewProjection, 1, GL_FALSE, viewProjection.m);
        glUniformMatrix3fv(litAt.normalMatrix, 1, GL_FALSE, c.normalMatrix);
        glUniform1i(litAt.texture, 0);
        glUniform4f(litAt.color, c.color.r, c.color.g, c.color.b, c.color.a);
        glUniform1f(litAt.flat, c.flat ? 1.0f : 0.0f);
        glUniform3f(litAt.lightDirection, lightDirection.x, lightDirection.y, lightDirection.z);
        glUniform3f(litAt.lightColor, lightColor.r, lightColor.g, lightColor.b);
        glUniform3f(litAt.ambient, ambient.r, ambient.g, ambient.b);
        glUniform3f(litAt.cameraPosition, cameraPosition.x, cameraPosition.y, cameraPosition.z);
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
        glBindTexture(GL_TEXTURE_2D, c.meshTexture);
        glBindVertexArray(c.mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, c.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += c.mesh->indexCount / 3;
    }

    void drawSky() {
        sky->use();
        const Mat4 inv = viewProjection.inverse();
        glUniformMatrix4fv(skyAt.inverseViewProjection, 1, GL_FALSE, inv.m);
        glUniform3f(skyAt.cameraPosition, cameraPosition.x, cameraPosition.y, cameraPosition.z);
        const Color z = settings.skyZenith, h = settings.skyHorizon, n = settings.skyNadir;
        glUniform3f(skyAt.zenith, z.r, z.g, z.b);
        glUniform3f(skyAt.horizon, h.r, h.g, h.b);
        glUniform3f(skyAt.nadir, n.r, n.g, n.b);
        glUniform3f(skyAt.lightDirection, lightDirection.x, lightDirection.y, lightDirection.z);
        glUniform3f(skyAt.lightColor, lightColor.r, lightColor.g, lightColor.b);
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

    void drawStream(const Command& c) {
        unlit->use();
        const Mat4& vp = c.state.space == Space::World ? viewProjection : screenProjection;
        glUniformMatrix4fv(unlitAt.viewProjection, 1, GL_FALSE, vp.m);
        glUniform1i(unlitAt.texture, 0);
        glUniform1f(unlitAt.fog, c.state.fog ? 1.0f : 0.0f);
        glUniform3f(unlitAt.cameraPosition, cameraPosition.x, cameraPosition.y, cameraPosition.z);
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
        glBindTexture(GL_TEXTURE_2D, c.state.texture);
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

        Camera* cam = Camera::main();
        const bool hasCamera = cam || world.findFirst<Camera>();
        setUpView(world, width, height);
        buildFrame(world, hasCamera);
        uploadGlyphs();
        uploadStream();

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
        for (const Command& c : commands) {
            switch (c.kind) {
                case Command::Kind::Mesh:
                    drawMesh(c);
                    break;
                case Command::Kind::Sky:
                    drawSky();
                    break;
                case Command::Kind::Stream:
                    drawStream(c);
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
