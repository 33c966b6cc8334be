#pragma once

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

#include <span>

namespace gs {

// A sprite (or a plain colour without one) stretched over the rectangle. Filled images show
// only part of it, `fillAmount` of the whole: cut horizontally from the left (origin 0) or
// right (1), vertically from the bottom (0) or top (1), or as a pie swept from the bottom
// (0), right (1), top (2) or left (3), clockwise unless told otherwise. The texture
// coordinates are cut with the geometry, so the picture is not squeezed.
class Image : public Graphic {
    GS_COMPONENT(Image)
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    Image() = default;
    Image(const Image&) = default;

    void fields(FieldVisitor& v) override;

    Sprite* sprite() const { return spriteAsset.get(); }
    void setSprite(Asset<Sprite> s);
    Type type() const { return imageType; }
    void setType(Type t);
    FillMethod fillMethod() const { return method; }
    void setFillMethod(FillMethod m);
    float fillAmount() const { return amount; }
    // Clamped into [0, 1].
    void setFillAmount(float a);
    int fillOrigin() const { return origin; }
    void setFillOrigin(int o);
    bool fillClockwise() const { return clockwise; }
    void setFillClockwise(bool on);

    // Gives the rectangle the sprite's size in pixels, with its anchors together so the size
    // does not depend on the parent.
    void setNativeSize();

    const Texture* mainTexture() const override;

protected:
    void populateMesh(UiMesh& out) override;

private:
    void addRadial(UiMesh& out, Rect r, Rect uv) const;

    Asset<Sprite> spriteAsset;
    Type imageType = Type::Simple;
    FillMethod method = FillMethod::Horizontal;
    float amount = 1;
    int origin = 0;
    bool clockwise = true;
};

std::span<const EnumName> enumNames(Image::Type);
std::span<const EnumName> enumNames(Image::FillMethod);

}  // namespace gs
