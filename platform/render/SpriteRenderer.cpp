/*
 * Computes the quad that shows a sprite: positions scaled from pixels to units around the pivot,
 * and texture coordinates in the same corner order, so index i means one corner in both arrays.
 */
#include "platform/render/SpriteRenderer.h"

#include <utility>

namespace gs {

void SpriteRenderer::fields(FieldVisitor& v) {
    Renderer::fields(v);
    v.field("sprite", spriteAsset);
    v.field("color", tint);
    v.field("flipX", flipHorizontal);
    v.field("flipY", flipVertical);
}

void SpriteRenderer::localCorners(Vec3 out[4]) const {
    for (int i = 0; i < 4; ++i)
        out[i] = {};
    const Sprite* s = sprite();
    if (!s || s->pixelsPerUnit() <= 0)
        return;
    Vec2 size = s->size() / s->pixelsPerUnit();
    // A 200 by 100 pixel sprite at 100 per unit with pivot (0.5, 0.5) runs from (-1, -0.5) to (1,
    // 0.5).
    Vec2 lo{-s->pivot().x * size.x, -s->pivot().y * size.y};
    Vec2 hi = lo + size;
    out[0] = {lo.x, lo.y, 0};
    out[1] = {lo.x, hi.y, 0};
    out[2] = {hi.x, hi.y, 0};
    out[3] = {hi.x, lo.y, 0};
}

void SpriteRenderer::uvCorners(Vec2 out[4]) const {
    const Sprite* s = sprite();
    Rect uv = s ? s->uvRect() : Rect{0, 0, 1, 1};
    Vec2 lo = uv.min(), hi = uv.max();
    if (flipHorizontal)
        std::swap(lo.x, hi.x);
    if (flipVertical)
        std::swap(lo.y, hi.y);
    out[0] = {lo.x, lo.y};
    out[1] = {lo.x, hi.y};
    out[2] = {hi.x, hi.y};
    out[3] = {hi.x, lo.y};
}

}  // namespace gs
