#pragma once

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

#include <span>
#include <vector>

namespace gs {

// A ribbon behind a moving object: a point is recorded whenever the object has moved
// `minVertexDistance` since the last one, and each point fades out `time` seconds of game
// time after it was laid. Width and colour run from the head (start) to the tail (end).
class TrailRenderer : public Renderer {
    GS_COMPONENT(TrailRenderer)
public:
    struct Point {
        Vec3 position;
        double time;
    };

    TrailRenderer() = default;
    // A copy starts without points: they belong to the live object's path.
    TrailRenderer(const TrailRenderer& o);

    void fields(FieldVisitor& v) override;
    void onLateUpdate() override;

    // Oldest first; the object's current position is the head and is not among them.
    std::span<const Point> points() const { return {path.data() + head, path.size() - head}; }
    void clear() {
        path.clear();
        head = 0;
    }
    // Width and colour at `t` along the trail, 0 the head and 1 the tail.
    float widthAt(float t) const { return lerp(startWidth, endWidth, t); }
    Color colorAt(float t) const;

    Material* material() const { return materialAsset.get(); }
    bool hasContent() const override { return path.size() > head; }

    float time = 5;
    float startWidth = 1;
    float endWidth = 0;
    Color startColor = Color::white();
    Color endColor = {1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;

private:
    Asset<Material> materialAsset;
    // The points from `head` on; the faded ones before it are dropped in bulk, so a trail of
    // steady length reuses its storage instead of allocating as it goes.
    std::vector<Point> path;
    size_t head = 0;
};

}  // namespace gs
