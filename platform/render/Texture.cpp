/*
 * Decodes PNG files into pixel buffers that can be dropped and rebuilt. Both factories end in the
 * private constructor that records the path: load() leaves the buffer empty for pixels() to fill,
 * decodePng() fills it at once. pixel() goes through pixels(), so it too may read the disk. The
 * const methods change mutable members without a lock, so calls on one texture must not overlap
 * between threads.
 */
#include "platform/render/Texture.h"

#include "platform/core/Log.h"
#include "platform/data/Resources.h"

#include <stb/stb_image.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace gs {

namespace {

std::atomic<uint64_t> nextSerial{1};

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

std::optional<Decoded> decodeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // The decoder takes its length as an int, so a larger file is refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX))
        return std::nullopt;
    // The final 4 asks for RGBA whatever the file stores; `channels` receives the file's own count
    // and goes unused.
    int width = 0, height = 0, channels = 0;
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                &width, &height, &channels, 4);
    if (!data)
        return std::nullopt;
    // PNG rows come top first; flip them so row 0 is the bottom, like the screen.
    Decoded d{width, height, {}};
    const size_t row = static_cast<size_t>(width) * 4;
    d.pixels.resize(row * height);
    // With height 3, file row 0 lands in row 2 and row 2 in row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&d.pixels[row * (height - 1 - y)], data + row * y, row);
    stbi_image_free(data);
    return d;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> pixels)
    : w(width), h(height), serial(nextSerial++), rgba(std::move(pixels)) {}

Texture::Texture(int width, int height, std::filesystem::path file)
    : w(width), h(height), serial(nextSerial++), held(false), source(std::move(file)) {}

const std::vector<uint8_t>& Texture::pixels() const {
    if (held || unreadable)
        return rgba;
    auto d = decodeFile(source);
    // Width and height were fixed at construction, so a file since replaced by one of another size
    // counts as unreadable.
    if (!d || d->width != w || d->height != h) {
        log::error("texture {} cannot be read; it shows plain white", source.string());
        // Stays set, so later calls return the empty buffer without another read or log line.
        unreadable = true;
        return rgba;
    }
    rgba = std::move(d->pixels);
    held = true;
    return rgba;
}

uint32_t Texture::pixel(int x, int y) const {
    const std::vector<uint8_t>& px = pixels();
    // At width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36. A negative coordinate wraps
    // here but is rejected before the offset is used; too large a y fails the size test.
    const size_t at = (static_cast<size_t>(y) * w + x) * 4;
    if (x < 0 || y < 0 || x >= w || at + 4 > px.size())
        return 0;
    const uint8_t* p = &px[at];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Texture::releasePixels() const {
    if (source.empty() || !held)
        return;
    held = false;
    // Swapping with a temporary frees the storage, which clear() would keep. References from
    // pixels() then see an empty vector.
    std::vector<uint8_t>().swap(rgba);
}

std::shared_ptr<Texture> Texture::decodePng(const std::filesystem::path& file) {
    auto d = decodeFile(file);
    if (!d)
        return nullptr;
    std::shared_ptr<Texture> texture(new Texture(d->width, d->height, file));
    texture->rgba = std::move(d->pixels);
    texture->held = true;
    return texture;
}

std::shared_ptr<Texture> Texture::load(const std::string& path) {
    auto file = Resources::filePath(path, {"png"});
    if (!file)
        return nullptr;
    // The header is all a sprite needs to be laid out: its size.
    std::ifstream in(*file, std::ios::binary);
    unsigned char header[64] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    int width = 0, height = 0, channels = 0;
    const bool png = in.gcount() > 0 && stbi_info_from_memory(header, static_cast<int>(in.gcount()),
                                                              &width, &height, &channels) == 1;
    if (!png || width <= 0 || height <= 0)
        return nullptr;
    return std::shared_ptr<Texture>(new Texture(width, height, *file));
}

}  // namespace gs
