#pragma once

#include "platform/render/ColorTarget.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace gs {

// A sprite drawn as a quad in the 3D scene, facing along the object's axes; one unit of the
// object's space is `pixelsPerUnit` of the sprite's pixels.
class SpriteRenderer : public Renderer, public ColorTarget {
    GS_COMPONENT(SpriteRenderer)
public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer&) = default;

    void fields(FieldVisitor& v) override;

    Sprite* sprite() const { return spriteAsset.get(); }
    void setSprite(Asset<Sprite> s) { spriteAsset = std::move(s); }
    Color color() const override { return tint; }
    void setColor(Color c) override { tint = c; }
    bool flipX() const { return flipHorizontal; }
    void setFlipX(bool on) { flipHorizontal = on; }
    bool flipY() const { return flipVertical; }
    void setFlipY(bool on) { flipVertical = on; }

    bool hasContent() const override { return sprite() != nullptr; }
    // The quad's corners in the object's space: lower-left, upper-left, upper-right,
    // lower-right; all zero without a sprite.
    void localCorners(Vec3 out[4]) const;
    // The texture coordinates of those corners; a flip mirrors the picture, not the quad.
    void uvCorners(Vec2 out[4]) const;

private:
    Asset<Sprite> spriteAsset;
    Color tint = Color::white();
    bool flipHorizontal = false;
    bool flipVertical = false;
};

}  // namespace gs
