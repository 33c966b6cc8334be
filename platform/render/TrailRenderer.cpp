/*
 * Records the path of a moving object as timed points and forgets them as they age. Each late
 * update first moves head past the expired points, then may lay a new one, so a trail that stops
 * emitting still fades.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/core/Transform.h"
#include "platform/time/Time.h"

namespace gs {

// Fields are listed by hand to leave out path and head, so a new setting must be added here to be
// copied.
TrailRenderer::TrailRenderer(const TrailRenderer& o)
    : Renderer(o),
      time(o.time),
      startWidth(o.startWidth),
      endWidth(o.endWidth),
      startColor(o.startColor),
      endColor(o.endColor),
      minVertexDistance(o.minVertexDistance),
      emitting(o.emitting),
      materialAsset(o.materialAsset) {}

void TrailRenderer::fields(FieldVisitor& v) {
    Renderer::fields(v);
    v.field("time", time);
    v.field("startWidth", startWidth);
    v.field("endWidth", endWidth);
    v.field("startColor", startColor);
    v.field("endColor", endColor);
    v.field("minVertexDistance", minVertexDistance);
    v.field("emitting", emitting);
    v.field("material", materialAsset);
}

void TrailRenderer::onLateUpdate() {
    const double now = Time::time();
    while (head < path.size() && now - path[head].time >= time)
        ++head;
    // With 10 points stored, erasing waits until 5 have faded, which keeps the cost of shifting
    // the rest low.
    if (head > 0 && head * 2 >= path.size()) {
        path.erase(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
    if (!emitting)
        return;
    const Vec3 here = transform().position();
    // The emptiness test comes first because back() needs a point.
    if (head == path.size() || distance(path.back().position, here) >= minVertexDistance)
        path.push_back({here, now});
}

Color TrailRenderer::colorAt(float t) const {
    return {lerp(startColor.r, endColor.r, t), lerp(startColor.g, endColor.g, t),
            lerp(startColor.b, endColor.b, t), lerp(startColor.a, endColor.a, t)};
}

}  // namespace gs
