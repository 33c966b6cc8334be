#pragma once

#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string>
#include <string_view>

namespace gs {

// A picture cut from a texture: the pixel rectangle it covers and its pivot. A sprite
// resource is a PNG; the sprite covers the whole picture.
class Sprite {
public:
    static constexpr std::string_view assetKind = "sprite";

    Sprite(std::shared_ptr<Texture> texture, Rect pixelRect, Vec2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = 100);

    // resources/<path>.png as a whole-picture sprite, or null.
    static std::shared_ptr<Sprite> load(const std::string& path);

    const std::shared_ptr<Texture>& texture() const { return tex; }
    Rect rect() const { return pixels; }
    // Size in pixels, the native size of a UI image showing it.
    Vec2 size() const { return pixels.size(); }
    Vec2 pivot() const { return pivotPoint; }
    float pixelsPerUnit() const { return ppu; }
    // The texture coordinates it covers, (0, 0) the texture's lower-left.
    Rect uvRect() const;

private:
    std::shared_ptr<Texture> tex;
    Rect pixels;
    Vec2 pivotPoint;
    float ppu;
};

}  // namespace gs
