#pragma once

// Builds a world's frame on the CPU: the view of the main camera, the render queue turned into
// draws (the sky, the opaque meshes over it, the blended renderers and the UI), and
// the sprites, particles, trails and UI graphics written into one stream, whose runs that share
// a texture and state join into one draw.

#include "platform/render/RenderQueue.h"
#include "platform/render/gl/Frame.h"

#include <optional>
#include <utility>

namespace gs {

// The sun's disc adds nothing a pixel can show where the view is further from the sun than
// this cosine (it falls off as the 600th power of the cosine).
inline constexpr float kSunDiscEdge = 0.985f;

// The part of the screen, in normalised device coordinates, that the cone of directions within
// `cosEdge` of `toSun` covers seen through `viewProjection` from `eye`; nothing when none of
// the cone is in view.
std::optional<Rect> sunDiscBounds(const Mat4& viewProjection, Vec3 eye, Vec3 toSun, float cosEdge);

class HeightField;
class Mesh;

// Marks in `hidden` the cells of the sky's grid that the ground `field` (of `mesh`, placed by
// `model`) is sure to cover, seen through `viewProjection` from `eye` on a target of `width` ×
// `height` pixels; `nearReach` is how far from the eye the near plane's corners lie and
// `farDepth` how far along the view the far plane is. Nothing is
// marked unless the eye is over the ground, clear of it by more than the near plane could cut
// away, and `model` turns, moves and scales the ground evenly without mirroring it.
void hideSkyUnderGround(const HeightField& field, const Mesh& mesh, const Mat4& model,
                        const Mat4& viewProjection, Vec3 eye, float nearReach, float farDepth,
                        int width, int height, std::bitset<kSkyCells>& hidden);

class Canvas;
class Graphic;
class MeshRenderer;
class ParticleSystem;
class Renderer;
class SpriteRenderer;
class TrailRenderer;
class World;

class FrameBuilder {
public:
    // Rebuilds the frame of `world` for a target of `width` × `height` pixels, reusing the
    // storage of the last one. `now` is the game time trails fade by.
    const Frame& build(const World& world, int width, int height, double now);
    const Frame& frame() const { return out; }

private:
    void setUpView(const World& world, int width, int height);
    uint32_t addVertex(Vec3 p, Color32 c, Vec2 uv);
    void addQuadIndices(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    void endStream(const StreamState& state, uint32_t first);
    void addMesh(MeshRenderer& r, bool transparent);
    void flushOpaque();
    void addSprite(const SpriteRenderer& s);
    void addParticles(const ParticleSystem& ps);
    void addTrail(const TrailRenderer& tr, double now);
    void addGraphic(Graphic& g, const StencilState& stencil);
    void addCanvas(Canvas& canvas);
    void addRenderer(Renderer& r, double now);

    struct PendingMesh {
        DrawCommand draw;
        MeshInstance instance;
    };
    struct TrailNode {
        Vec3 p;
        float t;
    };

    Frame out;
    int targetWidth = 0, targetHeight = 0;
    float nearReach = 0, farDepth = 0;
    // Scratch kept from frame to frame, so a steady frame allocates nothing.
    RenderQueue queue;
    std::vector<PendingMesh> pendingOpaque;
    std::vector<uint32_t> pendingDraw;
    std::vector<std::pair<float, size_t>> particleOrder;
    std::vector<TrailNode> trailNodes;
};

}  // namespace gs
