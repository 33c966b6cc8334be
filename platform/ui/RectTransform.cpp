/*
 * Computes where a UI rectangle lies, in its own space and on the screen, by walking up the
 * parents at each query. placement() is the core: it asks parentPlacement(), which calls
 * placement() on the parent, until a root canvas or an object whose parent has no RectTransform
 * ends the walk. The corner, bounds and hit queries build on that result, and setScreenPosition()
 * solves the same layout backwards. No result is kept between calls, so a changed anchor, size or
 * parent shows in the next query.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace gs {

// The anchored position is not among these fields, since it is held as x and y of the transform's
// local position.
void RectTransform::fields(FieldVisitor& v) {
    v.field("anchorMin", anchorMin);
    v.field("anchorMax", anchorMax);
    v.field("pivot", pivot);
    v.field("sizeDelta", sizeDelta);
    v.field("keepInSafeArea", keepInSafeArea);
}

Vec2 RectTransform::anchoredPosition() const {
    Vec3 p = transform().localPosition();
    return {p.x, p.y};
}

// Keeps the depth, which is no part of the rectangle's layout.
void RectTransform::setAnchoredPosition(Vec2 p) {
    Vec3 old = transform().localPosition();
    transform().setLocalPosition({p.x, p.y, old.z});
}

// The size takes up the whole shift and the pivot moves by its share of it. With pivot 0.5, size
// 100 and position 0 the corners are -50 and 50; setting -30 gives shift 20, size 80 and position
// 10, so the corners become -30 and 50.
void RectTransform::setOffsetMin(Vec2 v) {
    Vec2 shift = v - offsetMin();
    sizeDelta -= shift;
    setAnchoredPosition(anchoredPosition() + scale(shift, Vec2{1, 1} - pivot));
}

void RectTransform::setOffsetMax(Vec2 v) {
    Vec2 shift = v - offsetMax();
    sizeDelta += shift;
    setAnchoredPosition(anchoredPosition() + scale(shift, pivot));
}

// Only the direct parent counts: a plain object in between cuts the chain, and the layout then
// starts from the screen.
RectTransform* RectTransform::parentRectTransform() const {
    GameObject* p = gameObject().parentObject();
    return p ? p->getComponent<RectTransform>() : nullptr;
}

Rect RectTransform::parentRect() const {
    if (RectTransform* p = parentRectTransform())
        return p->rect();
    Vec2 screen = Canvas::screenSize();
    return {0, 0, screen.x, screen.y};
}

Rect RectTransform::rect() const {
    Vec2 size;
    if (auto* c = gameObject().getComponent<Canvas>(); c && c->isRootCanvas()) {
        size = Canvas::screenSize() * (1 / c->scaleFactor());
    } else if (keepInSafeArea) {
        // The safe area is known in screen pixels, so cutting the parent's rectangle needs the
        // full placement, not just sizes.
        return placement().rect;
    } else {
        Rect parent = parentRect();
        size = scale(parent.size(), anchorMax - anchorMin) + sizeDelta;
    }
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

RectTransform::Placement RectTransform::rootPlacement(const Canvas& canvas) const {
    // A root canvas covers the screen whatever its transform says.
    const Vec2 screen = Canvas::screenSize();
    const float k = canvas.scaleFactor();
    const Vec2 size = screen * (1 / k);
    // The pivot's offset in pixels cancels the rectangle's own: at width 1920, scale 2 and pivot
    // 0.5, the left edge is -480 units, and -480 * 2 + 960 = 0.
    return {{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y},
            Mat4::trs({pivot.x * screen.x, pivot.y * screen.y, 0}, Quat::identity(), {k, k, 1})};
}

RectTransform::Placement RectTransform::parentPlacement(Vec2& reference) const {
    Placement above;
    if (RectTransform* parent = parentRectTransform()) {
        above = parent->placement();
    } else {
        Vec2 screen = Canvas::screenSize();
        above.rect = {0, 0, screen.x, screen.y};
    }
    if (keepInSafeArea) {
        // The safe area in the parent's space, as much of it as the parent covers.
        const Rect safe = Screen::safeArea();
        const Mat4 back = above.toScreen.inverse();
        Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
        // Two opposite corners would not do under a turned parent, so all four are mapped and the
        // box around them is used.
        for (Vec2 c : {safe.min(), safe.max(), Vec2{safe.x, safe.y + safe.height},
                       Vec2{safe.x + safe.width, safe.y}}) {
            const Vec3 p = back.transformPoint({c.x, c.y, 0});
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        const Vec2 pmin = above.rect.min(), pmax = above.rect.max();
        lo = {std::clamp(lo.x, pmin.x, pmax.x), std::clamp(lo.y, pmin.y, pmax.y)};
        // Clamping from lo upwards keeps the box from turning inside out; a safe area wholly
        // beside the parent leaves a box of no width or height at the parent's edge.
        hi = {std::clamp(hi.x, lo.x, pmax.x), std::clamp(hi.y, lo.y, pmax.y)};
        if (std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) &&
            std::isfinite(hi.y))
            above.rect = Rect::fromMinMax(lo, hi);
    }
    Vec2 lo = above.rect.pointAt(anchorMin), hi = above.rect.pointAt(anchorMax);
    // For stretched anchors the pivot picks the point between them: anchors at 0 and 200 with
    // pivot 0.25 give 50.
    reference = {lerp(lo.x, hi.x, pivot.x), lerp(lo.y, hi.y, pivot.y)};
    return above;
}

RectTransform::Placement RectTransform::placement() const {
    if (auto* c = gameObject().getComponent<Canvas>(); c && c->isRootCanvas())
        return rootPlacement(*c);
    Vec2 reference;
    const Placement above = parentPlacement(reference);
    Vec2 size = scale(above.rect.size(), anchorMax - anchorMin) + sizeDelta;
    const Transform& t = transform();
    Vec3 local = t.localPosition();
    Mat4 own = Mat4::trs({reference.x + local.x, reference.y + local.y, local.z}, t.localRotation(),
                         t.localScale());
    // A point goes through the object's own matrix first and then through the parent's.
    return {{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}, above.toScreen * own};
}

Vec2 RectTransform::screenPosition() const {
    Vec3 p = localToScreen().transformPoint({0, 0, 0});
    return {p.x, p.y};
}

void RectTransform::setScreenPosition(Vec2 p) {
    // A root canvas ignores its transform's position, so there is nothing to move.
    if (auto* c = gameObject().getComponent<Canvas>(); c && c->isRootCanvas())
        return;
    Vec2 reference;
    const Placement above = parentPlacement(reference);
    const Vec3 target{p.x, p.y, 0};
    Vec3 inParent = above.toScreen.inverse().transformPoint(target);
    // The inverse of a matrix that scales to nothing is no inverse: check the way back.
    Vec3 back = above.toScreen.transformPoint(inParent);
    if (std::fabs(back.x - p.x) > 1e-2f || std::fabs(back.y - p.y) > 1e-2f)
        return;
    setAnchoredPosition({inParent.x - reference.x, inParent.y - reference.y});
}

void RectTransform::screenCorners(Vec2 out[4]) const {
    const Placement placed = placement();
    const Rect& r = placed.rect;
    const Mat4& m = placed.toScreen;
    const Vec2 corners[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i) {
        Vec3 p = m.transformPoint({corners[i].x, corners[i].y, 0});
        out[i] = {p.x, p.y};
    }
}

Rect RectTransform::screenRect() const {
    Vec2 c[4];
    screenCorners(c);
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect::fromMinMax(lo, hi);
}

bool RectTransform::containsScreenPoint(Vec2 p) const {
    Vec2 c[4];
    screenCorners(c);
    auto side = [](Vec2 a, Vec2 b, Vec2 q) {
        return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
    };
    // Twice the signed area, from the two triangles of the quad. An upright 100 by 50 rectangle
    // gives -5000 - 5000 = -10000, negative because its corners run clockwise.
    float area = side(c[0], c[1], c[2]) + side(c[0], c[2], c[3]);
    if (std::fabs(area) < 1e-6f)
        return false;
    // Corners run clockwise on screen unless a mirroring scale turned them round.
    for (int i = 0; i < 4; ++i) {
        float s = side(c[i], c[(i + 1) % 4], p);
        // A point on an edge gives zero and counts as inside.
        if (area > 0 ? s < 0 : s > 0)
            return false;
    }
    return true;
}

}  // namespace gs
