#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

// An RGBA8 picture. Rows run bottom to top, so texture coordinate (0, 0) is the lower-left
// pixel, as screen points are. A picture from a file is read in full only when its pixels are
// first asked for (most often by the renderer, the first time it is drawn), and gives them up
// again once the renderer holds its own copy; asked for again, they are read from the file
// anew. One made in code keeps its pixels.
class Texture {
public:
    static constexpr std::string_view assetKind = "texture";

    Texture(int width, int height, std::vector<uint8_t> rgba);

    // resources/<path>.png, or null when it is missing or no PNG. Only the file's header is
    // read here.
    static std::shared_ptr<Texture> load(const std::string& path);
    // The whole file, read now.
    static std::shared_ptr<Texture> decodePng(const std::filesystem::path& file);

    // Different for every texture made in this run, so no two are mistaken for each other.
    uint64_t id() const { return serial; }
    int width() const { return w; }
    int height() const { return h; }
    // Read from the file first if they are not held; empty when the file no longer holds this
    // picture (with one log line).
    const std::vector<uint8_t>& pixels() const;
    // One pixel as 0xRRGGBBAA, (0, 0) the lower-left.
    uint32_t pixel(int x, int y) const;

    // Lets a file's pixels go until they are asked for again. The picture stays the same, only
    // where it is kept changes, so this is for holders of a const texture too.
    void releasePixels() const;
    bool holdsPixels() const { return held; }

private:
    Texture(int width, int height, std::filesystem::path file);

    int w, h;
    uint64_t serial;
    mutable std::vector<uint8_t> rgba;
    mutable bool held = true;
    mutable bool unreadable = false;
    std::filesystem::path source;  // empty for a picture made in code
};

}  // namespace gs
