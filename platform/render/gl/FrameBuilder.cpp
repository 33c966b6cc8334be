#include "platform/render/gl/FrameBuilder.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/HeightField.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gs {

namespace {

Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The inverse transpose of the model matrix's upper 3×3, column-major, for normals.
void normalMatrixOf(const Mat4& model, float out[9]) {
    // Storing inv.at(c, r) in slot c * 3 + r does the transposing. Normals then stay perpendicular
    // to the surface under uneven scaling.
    const Mat4 inv = model.inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out[c * 3 + r] = inv.at(c, r);
}

DrawCommand skyCommand() {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Sky;
    return c;
}

}  // namespace

const Frame& FrameBuilder::build(const World& world, int width, int height, double now) {
    targetWidth = width;
    targetHeight = height;
    setUpView(world, width, height);
    out.vertices.clear();
    out.indices.clear();
    out.instances.clear();
    out.commands.clear();
    pendingOpaque.clear();
    const bool hasCamera = out.view.hasCamera;
    queue.rebuild(world, out.view.cameraPosition);
    // The sky goes down first, under everything: it covers the whole view, so the scene needs
    // no colour cleared, and drawn before anything else it tests no depth, which a software
    // rasteriser would otherwise read for every pixel of the window.
    if (hasCamera)
        out.commands.push_back(skyCommand());
    bool opaqueDone = false;
    for (const RenderItem& item : queue.items) {
        if (!hasCamera && item.pass != RenderItem::Pass::Overlay)
            continue;
        if (!opaqueDone && item.pass != RenderItem::Pass::Opaque) {
            flushOpaque();
            opaqueDone = true;
        }
        if (item.renderer)
            addRenderer(*item.renderer, now);
        else if (auto* canvas = dynamic_cast<Canvas*>(item.layer))
            addCanvas(*canvas);
    }
    if (!opaqueDone)
        flushOpaque();
    return out;
}

std::optional<Rect> sunDiscBounds(const Mat4& viewProjection, Vec3 eye, Vec3 toSun, float cosEdge) {
    const Vec3 s = toSun.normalized();
    if (s.sqrLength() == 0)
        return std::nullopt;
    const Vec3 t = cross(s, std::abs(s.y) < 0.9f ? Vec3::up() : Vec3::right()).normalized();
    const Vec3 b = cross(s, t);
    // A polygon drawn round the cone's circle one unit out holds the whole cone, and so does
    // its picture on the screen, whose corners are the polygon's corners seen from the eye.
    constexpr int kSides = 16;
    const float edge = std::clamp(cosEdge, 0.01f, 1.0f);
    const float reach = std::sqrt(1 - edge * edge) / edge / std::cos(kPi / kSides);
    std::array<std::array<float, 4>, kSides> clip;
    for (int i = 0; i < kSides; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kSides;
        const Vec3 d = s + (t * std::cos(a) + b * std::sin(a)) * reach;
        viewProjection.transform4(eye + d, clip[i].data());
    }
    // Clip space w is the depth along the view: what lies at or behind the eye is cut off, and
    // what is left projects to the screen.
    constexpr float kNear = 1e-4f;
    Vec2 low{1e30f, 1e30f}, high{-1e30f, -1e30f};
    bool any = false;
    auto take = [&](const std::array<float, 4>& c) {
        const Vec2 p{c[0] / c[3], c[1] / c[3]};
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        any = true;
    };
    for (int i = 0; i < kSides; ++i) {
        const auto& c = clip[i];
        const auto& n = clip[(i + 1) % kSides];
        if (c[3] >= kNear)
            take(c);
        if ((c[3] >= kNear) != (n[3] >= kNear)) {
            const float f = (kNear - c[3]) / (n[3] - c[3]);
            std::array<float, 4> cut;
            for (int k = 0; k < 4; ++k)
                cut[k] = c[k] + (n[k] - c[k]) * f;
            take(cut);
        }
    }
    low = {std::max(low.x, -1.0f), std::max(low.y, -1.0f)};
    high = {std::min(high.x, 1.0f), std::min(high.y, 1.0f)};
    if (!any || low.x >= high.x || low.y >= high.y)
        return std::nullopt;
    return Rect::fromMinMax(low, high);
}

void hideSkyUnderGround(const HeightField& field, const Mesh& mesh, const Mat4& model,
                        const Mat4& viewProjection, Vec3 eye, float nearReach, float farDepth,
                        int width, int height, std::bitset<kSkyCells>& hidden) {
    if (width <= 0 || height <= 0)
        return;
    // Turned, moved and evenly scaled: distances scale by one factor, and up stays the
    // sheet's up.
    const Vec3 axes[3] = {{model.at(0, 0), model.at(1, 0), model.at(2, 0)},
                          {model.at(0, 1), model.at(1, 1), model.at(2, 1)},
                          {model.at(0, 2), model.at(1, 2), model.at(2, 2)}};
    const float scale = axes[0].length();
    constexpr float kEven = 1e-4f;
    if (!(scale > 0) || model.at(3, 0) != 0 || model.at(3, 1) != 0 || model.at(3, 2) != 0 ||
        model.at(3, 3) != 1)
        return;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(axes[i].length() - scale) > scale * kEven)
            return;
        if (std::abs(dot(axes[i], axes[(i + 1) % 3])) > scale * scale * kEven)
            return;
    }
    if (dot(cross(axes[0], axes[1]), axes[2]) <= 0)
        return;

    // A view ray from an eye above the sheet to a point below its lowest inside the rectangle
    // crosses the sheet on the way. The crossing is nearer than that point, so inside the far
    // plane when the point is; and it is beyond the near plane when the eye is clear of the
    // sheet by the near plane's reach, plus what the steepest slope could rise toward the eye
    // within that reach.
    const Vec3 local = model.inverse().transformPoint(eye);
    const std::optional<float> ground = field.heightAt(mesh, local.x, local.z);
    if (!ground || (local.y - *ground) * scale <= nearReach * (1 + field.maxSlope()) * 1.01f)
        return;
    const Vec2 lo = field.low(), hi = field.high();
    const float spread =
        std::max({hi.x - lo.x, hi.y - lo.y, field.maxHeight() - field.minHeight()});
    const float inset = spread * 1e-5f;
    const float floor = field.minHeight() - spread * 1e-5f - 1e-3f;
    const Vec3 corners[4] = {{lo.x + inset, floor, lo.y + inset},
                             {hi.x - inset, floor, lo.y + inset},
                             {hi.x - inset, floor, hi.y - inset},
                             {lo.x + inset, floor, hi.y - inset}};
    // The floor's rectangle in clip space, cut to what lies between the near plane and just
    // inside the far one (clip w is the depth along the view).
    using Clip = std::array<float, 4>;
    std::array<Clip, 8> poly, next;
    size_t count = 4;
    for (size_t i = 0; i < 4; ++i)
        viewProjection.transform4(model.transformPoint(corners[i]), poly[i].data());
    auto cut = [&](auto&& side) {
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            const Clip& a = poly[i];
            const Clip& b = poly[(i + 1) % count];
            const float da = side(a), db = side(b);
            if (da >= 0)
                next[kept++] = a;
            if ((da >= 0) != (db >= 0)) {
                const float t = da / (da - db);
                Clip c;
                for (int k = 0; k < 4; ++k)
                    c[k] = a[k] + (b[k] - a[k]) * t;
                next[kept++] = c;
            }
        }
        poly = next;
        count = kept;
    };
    cut([](const Clip& c) { return c[2] + c[3]; });
    cut([farDepth](const Clip& c) { return farDepth * 0.999f - c[3]; });
    if (count < 3)
        return;

    // In pixels, where the rule that keeps the cells clear of the floor's edge is measured.
    std::array<Vec2, 8> px;
    for (size_t i = 0; i < count; ++i) {
        const Clip& c = poly[i];
        if (!(c[3] > 0))
            return;
        px[i] = {(c[0] / c[3] + 1) * 0.5f * static_cast<float>(width),
                 (c[1] / c[3] + 1) * 0.5f * static_cast<float>(height)};
    }
    float turn = 0;
    for (size_t i = 0; i < count; ++i) {
        const Vec2 a = px[i], b = px[(i + 1) % count];
        turn += a.x * b.y - b.x * a.y;
    }
    if (turn == 0)
        return;
    const float sign = turn > 0 ? 1.0f : -1.0f;
    // Four pixels: a scene drawn at a quarter of the size still keeps a whole pixel clear.
    constexpr float kMargin = 4;
    auto inside = [&](Vec2 q) {
        for (size_t i = 0; i < count; ++i) {
            const Vec2 a = px[i], e = px[(i + 1) % count] - a;
            const float length = e.length();
            if (length == 0)
                continue;
            const Vec2 r = q - a;
            if (sign * (e.x * r.y - e.y * r.x) < kMargin * length)
                return false;
        }
        return true;
    };
    std::array<bool, (kSkyColumns + 1) * (kSkyRows + 1)> in;
    for (int y = 0; y <= kSkyRows; ++y)
        for (int x = 0; x <= kSkyColumns; ++x)
            in[y * (kSkyColumns + 1) + x] =
                inside({static_cast<float>(x) / kSkyColumns * static_cast<float>(width),
                        static_cast<float>(y) / kSkyRows * static_cast<float>(height)});
    for (int y = 0; y < kSkyRows; ++y)
        for (int x = 0; x < kSkyColumns; ++x) {
            const int at = y * (kSkyColumns + 1) + x;
            if (in[at] && in[at + 1] && in[at + kSkyColumns + 1] && in[at + kSkyColumns + 2])
                hidden.set(static_cast<size_t>(y * kSkyColumns + x));
        }
}

void FrameBuilder::setUpView(const World& world, int width, int height) {
    FrameView& view = out.view;
    Camera* cam = Camera::main();
    if (!cam)
        cam = world.findFirst<Camera>();
    view.hasCamera = cam != nullptr;
    if (cam) {
        view.viewProjection = cam->projectionMatrix() * cam->viewMatrix();
        const Transform& t = cam->transform();
        view.cameraPosition = t.position();
        view.cameraRight = t.right();
        view.cameraUp = t.up();
        // The near plane's corners, the farthest of its points from the eye.
        const Mat4 projection = cam->projectionMatrix();
        const float sx = 1 / projection.at(0, 0), sy = 1 / projection.at(1, 1);
        nearReach = cam->nearClipPlane * std::sqrt(1 + sx * sx + sy * sy);
        farDepth = cam->farClipPlane;
    }
    view.skyHidden.reset();
    const Vec2 screen = Canvas::screenSize();
    const float sw = screen.x > 0 ? screen.x : static_cast<float>(width);
    const float sh = screen.y > 0 ? screen.y : static_cast<float>(height);
    view.screenProjection = Mat4::ortho(0, sw, 0, sh, -1, 1);

    if (const DirectionalLight* sun = world.findFirst<DirectionalLight>()) {
        view.lightDirection = sun->direction().normalized();
        view.lightColor = {sun->color.r * sun->intensity, sun->color.g * sun->intensity,
                           sun->color.b * sun->intensity, 1};
        view.ambient = sun->ambient;
    } else {
        view.lightDirection = Vec3{0.35f, -1, 0.45f}.normalized();
        view.lightColor = Color::white();
        view.ambient = DirectionalLight{}.ambient;
    }
    if (view.lightDirection.sqrLength() == 0)
        view.lightDirection = -Vec3::up();
    view.sunDisc = view.hasCamera ? sunDiscBounds(view.viewProjection, view.cameraPosition,
                                                  -view.lightDirection, kSunDiscEdge)
                                  : std::nullopt;
}

uint32_t FrameBuilder::addVertex(Vec3 p, Color32 c, Vec2 uv) {
    out.vertices.push_back({{p.x, p.y, p.z}, c, {uv.x, uv.y}});
    return static_cast<uint32_t>(out.vertices.size() - 1);
}

// Corners go round the edge of the quad, and both triangles share the diagonal from a to c.
void FrameBuilder::addQuadIndices(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    out.indices.insert(out.indices.end(), {a, b, c, a, c, d});
}

// Ends the geometry appended since `first` as a draw in `state`, joining the previous draw
// when that one has the same state.
void FrameBuilder::endStream(const StreamState& state, uint32_t first) {
    const uint32_t count = static_cast<uint32_t>(out.indices.size()) - first;
    if (count == 0)
        return;
    if (!out.commands.empty()) {
        DrawCommand& last = out.commands.back();
        // Only the last command may grow, since joining an earlier one would change the drawing
        // order. Two sprites with equal state and 6 indices each, at 0 and 6, become one draw of
        // 12.
        if (last.kind == DrawCommand::Kind::Stream && last.state == state &&
            last.first + last.count == first) {
            last.count += count;
            return;
        }
    }
    DrawCommand c;
    c.kind = DrawCommand::Kind::Stream;
    c.state = state;
    c.first = first;
    c.count = count;
    out.commands.push_back(c);
}

void FrameBuilder::addMesh(MeshRenderer& r, bool transparent) {
    const Mesh* mesh = r.mesh();
    if (!mesh || mesh->indices.empty())
        return;
    static const Material kDefault = [] {
        Material m;
        m.color = {0.7f, 0.7f, 0.7f, 1};
        return m;
    }();
    const Material* mat = r.material() ? r.material() : &kDefault;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Mesh;
    c.mesh = mesh;
    c.color = mat->color;
    c.meshTexture = TextureRef::of(mat->texture.get());
    c.flat = mat->flatShading;
    c.transparent = transparent;
    MeshInstance instance;
    const Mat4 model = r.transform().localToWorldMatrix();
    std::copy(std::begin(model.m), std::end(model.m), instance.model);
    normalMatrixOf(model, instance.normalMatrix);
    if (!transparent && mesh->heightField && out.view.hasCamera)
        hideSkyUnderGround(*mesh->heightField, *mesh, model, out.view.viewProjection,
                           out.view.cameraPosition, nearReach, farDepth, targetWidth, targetHeight,
                           out.view.skyHidden);
    if (transparent) {
        // Blended meshes keep their far-to-near places, one draw each.
        c.firstInstance = static_cast<uint32_t>(out.instances.size());
        c.instanceCount = 1;
        out.instances.push_back(instance);
        out.commands.push_back(c);
        return;
    }
    pendingOpaque.push_back({c, instance});
}

// The opaque meshes met so far become one draw per mesh and material, in the order of each
// one's nearest copy, so the frame still fills the depth buffer mostly front to back.
void FrameBuilder::flushOpaque() {
    if (pendingOpaque.empty())
        return;
    const size_t firstDraw = out.commands.size();
    pendingDraw.clear();
    // The first copy of a pair creates the draw and later copies only count. Materials are
    // compared by texture, colour and shading, so two separate materials with equal values share
    // one draw.
    for (const PendingMesh& p : pendingOpaque) {
        size_t d = firstDraw;
        for (; d < out.commands.size(); ++d) {
            const DrawCommand& c = out.commands[d];
            if (c.mesh == p.draw.mesh && c.meshTexture == p.draw.meshTexture &&
                c.color == p.draw.color && c.flat == p.draw.flat)
                break;
        }
        if (d == out.commands.size())
            out.commands.push_back(p.draw);
        ++out.commands[d].instanceCount;
        pendingDraw.push_back(static_cast<uint32_t>(d));
    }
    // The counts become start positions, then go back to zero to serve as write cursors in the
    // last loop. For counts 3 and 2 with no instances yet, the draws start at 0 and 3.
    uint32_t next = static_cast<uint32_t>(out.instances.size());
    for (size_t d = firstDraw; d < out.commands.size(); ++d) {
        DrawCommand& c = out.commands[d];
        c.firstInstance = next;
        next += c.instanceCount;
        c.instanceCount = 0;
    }
    out.instances.resize(next);
    for (size_t i = 0; i < pendingOpaque.size(); ++i) {
        DrawCommand& c = out.commands[pendingDraw[i]];
        out.instances[c.firstInstance + c.instanceCount++] = pendingOpaque[i].instance;
    }
    pendingOpaque.clear();
}

void FrameBuilder::addSprite(const SpriteRenderer& s) {
    const Sprite* sprite = s.sprite();
    if (!sprite)
        return;
    Vec3 corners[4];
    Vec2 uvs[4];
    s.localCorners(corners);
    s.uvCorners(uvs);
    const Mat4 m = s.transform().localToWorldMatrix();
    const Color32 c = Color32::from(s.color());
    const uint32_t first = static_cast<uint32_t>(out.indices.size());
    uint32_t v[4];
    // Vertices are moved to world space here, so sprites with different transforms can share a
    // draw.
    for (int i = 0; i < 4; ++i)
        v[i] = addVertex(m.transformPoint(corners[i]), c, uvs[i]);
    addQuadIndices(v[0], v[1], v[2], v[3]);
    StreamState st;
    st.texture = TextureRef::of(sprite->texture().get());
    endStream(st, first);
}

void FrameBuilder::addParticles(const ParticleSystem& ps) {
    const auto particles = ps.particles();
    if (particles.empty())
        return;
    const Material* mat = ps.material();
    const Color tint = mat ? mat->color : Color::white();
    // Far to near, so the puffs in front blend over those behind.
    std::vector<std::pair<float, size_t>>& order = particleOrder;
    // Sorting pairs of squared distance and index leaves the particles in place, and squared
    // distances sort as true ones do without a square root.
    order.resize(particles.size());
    for (size_t i = 0; i < particles.size(); ++i)
        order[i] = {(ps.worldPosition(particles[i]) - out.view.cameraPosition).sqrLength(), i};
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    const uint32_t first = static_cast<uint32_t>(out.indices.size());
    for (const auto& [d, i] : order) {
        const ParticleSystem::Particle& p = particles[i];
        const Vec3 at = ps.worldPosition(p);
        const float half = ps.sizeOf(p) * 0.5f;
        const Color32 c = Color32::from(multiply(ps.colorOf(p), tint));
        // Spanning each quad along the camera's right and up axes turns it to face the view.
        const Vec3 r = out.view.cameraRight * half, u = out.view.cameraUp * half;
        const uint32_t a = addVertex(at - r - u, c, {0, 0});
        const uint32_t b = addVertex(at - r + u, c, {0, 1});
        const uint32_t e = addVertex(at + r + u, c, {1, 1});
        const uint32_t f = addVertex(at + r - u, c, {1, 0});
        addQuadIndices(a, b, e, f);
    }
    StreamState st;
    st.texture = mat && mat->texture ? TextureRef::of(mat->texture.get())
                                     : TextureRef{TextureRef::Builtin::SoftDisc};
    endStream(st, first);
}

void FrameBuilder::addTrail(const TrailRenderer& tr, double now) {
    // Head first: the object's position, then the laid points newest to oldest.
    std::vector<TrailNode>& nodes = trailNodes;
    nodes.clear();
    nodes.push_back({tr.transform().position(), 0});
    // The floor keeps a zero time from dividing by zero. With a time of 5, a point laid 2 seconds
    // ago gets t = 0.4.
    const float life = std::max(tr.time, 1e-4f);
    for (auto it = tr.points().rbegin(); it != tr.points().rend(); ++it)
        nodes.push_back(
            {it->position, std::clamp(static_cast<float>(now - it->time) / life, 0.0f, 1.0f)});
    if (nodes.size() < 2)
        return;
    const Material* mat = tr.material();
    const Color tint = mat ? mat->color : Color::white();
    const uint32_t first = static_cast<uint32_t>(out.indices.size());
    uint32_t prevA = 0, prevB = 0;
    bool havePrev = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The direction at a node runs between its two neighbours, or between the node and its one
        // neighbour at either end.
        const Vec3 ahead = nodes[i > 0 ? i - 1 : i].p,
                   behind = nodes[i + 1 < nodes.size() ? i + 1 : i].p;
        const Vec3 along = ahead - behind;
        // Perpendicular to both the trail and the line of sight, so the ribbon's flat side is
        // turned to the camera.
        const Vec3 side = cross(along, out.view.cameraPosition - nodes[i].p).normalized();
        // Neighbours in one spot, or a trail running straight at the camera, give no side; the
        // next good node then joins to the last one kept.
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
    st.texture = TextureRef::of(mat ? mat->texture.get() : nullptr);
    endStream(st, first);
}

void FrameBuilder::addGraphic(Graphic& g, const StencilState& stencil) {
    RectTransform* rt = g.rectTransform();
    if (!rt)
        return;
    const UiMesh& mesh = g.mesh();
    if (mesh.indices.empty())
        return;
    // Nothing to see and nothing written to the stencil: a faded-out overlay costs nothing.
    if (stencil.op != StencilState::Op::Replace &&
        std::all_of(mesh.vertices.begin(), mesh.vertices.end(),
                    [](const UiVertex& v) { return v.color.a == 0; }))
        return;
    const Mat4 toScreen = rt->localToScreen();
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    Vec2 low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY};
    Vec2 uvLow = low, uvHigh = high;
    for (const UiVertex& v : mesh.vertices) {
        const Vec3 p = toScreen.transformPoint(v.position);
        out.vertices.push_back({{p.x, p.y, 0}, v.color, {v.uv.x, v.uv.y}});
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        uvLow = {std::min(uvLow.x, v.uv.x), std::min(uvLow.y, v.uv.y)};
        uvHigh = {std::max(uvHigh.x, v.uv.x), std::max(uvHigh.y, v.uv.y)};
    }
    const uint32_t first = static_cast<uint32_t>(out.indices.size());
    for (uint32_t i : mesh.indices)
        if (i < mesh.vertices.size())
            out.indices.push_back(base + i);
    StreamState st;
    st.space = StreamSpace::Screen;
    st.depthTest = false;
    st.fog = false;
    st.stencil = stencil;
    st.texture = dynamic_cast<const Text*>(&g) ? TextureRef{TextureRef::Builtin::Glyphs}
                                               : TextureRef::of(g.mainTexture());
    // Where the texels spread over at least as many pixels, no smaller level is ever read.
    if (const Texture* t = st.texture.asset)
        st.mipmapped = high.x - low.x < (uvHigh.x - uvLow.x) * static_cast<float>(t->width()) ||
                       high.y - low.y < (uvHigh.y - uvLow.y) * static_cast<float>(t->height());
    else
        st.mipmapped = false;
    // A whole number of triangles, whatever the mesh effects left behind.
    out.indices.resize(first + (out.indices.size() - first) / 3 * 3);
    endStream(st, first);
}

// Follows the canvas's draw list in order. Items that are not plain graphics draw their graphic
// with the stencil state from unmaskStencil, and are skipped without a mask.
void FrameBuilder::addCanvas(Canvas& canvas) {
    for (const UiDrawItem& d : canvas.drawList()) {
        if (!d.graphic)
            continue;
        if (d.kind == UiDrawItem::Kind::Graphic)
            addGraphic(*d.graphic, d.graphic->stencilForRendering());
        else if (d.mask)
            addGraphic(*d.graphic, d.mask->unmaskStencil());
    }
}

// A renderer that matches none of these types adds nothing, so a new type needs its own branch.
void FrameBuilder::addRenderer(Renderer& r, double now) {
    if (auto* m = dynamic_cast<MeshRenderer*>(&r))
        addMesh(*m, r.pass() == Renderer::Pass::Sorted);
    else if (auto* s = dynamic_cast<SpriteRenderer*>(&r))
        addSprite(*s);
    else if (auto* p = dynamic_cast<ParticleSystem*>(&r))
        addParticles(*p);
    else if (auto* t = dynamic_cast<TrailRenderer*>(&r))
        addTrail(*t, now);
}

}  // namespace gs
