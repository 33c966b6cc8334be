#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

// An RGBA8 picture. Rows run bottom to top, so texture coordinate (0, 0) is the lower-left
// pixel, as screen points are. A picture read from a file gives up its pixels once the renderer
// holds its own copy, and reads them from the file again if it ever needs them back (its copy
// was freed while unused, or the GL context was lost); one made in code keeps them.
class Texture {
public:
    static constexpr std::string_view assetKind = "texture";

    Texture(int width, int height, std::vector<uint8_t> rgba);

    // resources/<path>.png, or null when it is missing or no PNG.
    static std::shared_ptr<Texture> load(const std::string& path);
    static std::shared_ptr<Texture> decodePng(const std::filesystem::path& file);

    // Different for every texture made in this run, so no two are mistaken for each other.
    uint64_t id() const { return serial; }
    int width() const { return w; }
    int height() const { return h; }
    // Empty once released.
    const std::vector<uint8_t>& pixels() const { return rgba; }
    // One pixel as 0xRRGGBBAA, (0, 0) the lower-left; the pixels must be held.
    uint32_t pixel(int x, int y) const;

    // Lets a file's pixels go; they can be read again. The picture stays the same, only where
    // it is kept changes, so this is for holders of a const texture too.
    void releasePixels() const;
    bool pixelsReleased() const { return released; }
    // The pixels, from memory or read from the file again (empty when the file no longer
    // holds this picture).
    std::vector<uint8_t> readPixels() const;

private:
    int w, h;
    uint64_t serial;
    mutable std::vector<uint8_t> rgba;
    mutable bool released = false;
    std::filesystem::path source;  // empty for a picture made in code
};

}  // namespace gs
