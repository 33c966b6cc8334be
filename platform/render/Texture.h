#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

// An RGBA8 picture held in memory until the renderer uploads it. Rows run bottom to top, so
// texture coordinate (0, 0) is the lower-left pixel, as screen points are.
class Texture {
public:
    static constexpr std::string_view assetKind = "texture";

    Texture(int width, int height, std::vector<uint8_t> rgba);

    // resources/<path>.png, or null when it is missing or no PNG.
    static std::shared_ptr<Texture> load(const std::string& path);
    static std::shared_ptr<Texture> decodePng(const std::filesystem::path& file);

    int width() const { return w; }
    int height() const { return h; }
    const std::vector<uint8_t>& pixels() const { return rgba; }
    // One pixel as 0xRRGGBBAA, (0, 0) the lower-left.
    uint32_t pixel(int x, int y) const;

private:
    int w, h;
    std::vector<uint8_t> rgba;
};

}  // namespace gs
