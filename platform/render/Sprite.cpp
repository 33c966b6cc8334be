/*
 * Ties a pixel rectangle to a shared texture and converts it to texture coordinates by dividing by
 * the texture's size; load makes the rectangle cover the whole picture.
 */
#include "platform/render/Sprite.h"

namespace gs {

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect pixelRect, Vec2 pivot, float pixelsPerUnit)
    : tex(std::move(texture)), pixels(pixelRect), pivotPoint(pivot), ppu(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::load(const std::string& path) {
    auto texture = Texture::load(path);
    if (!texture)
        return nullptr;
    Rect whole(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return std::make_shared<Sprite>(std::move(texture), whole);
}

Rect Sprite::uvRect() const {
    // Avoids dividing by zero; otherwise 64 pixels of a 256 pixel wide texture span 0.25.
    if (!tex || tex->width() == 0 || tex->height() == 0)
        return {0, 0, 1, 1};
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    return {pixels.x / tw, pixels.y / th, pixels.width / tw, pixels.height / th};
}

}  // namespace gs
