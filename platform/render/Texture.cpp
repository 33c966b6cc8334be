/*
 * Reads a PNG into memory as four bytes per pixel with the bottom row first. load finds the file,
 * and decodePng reads it whole, decodes it and flips the rows; a failure at either stage gives
 * null.
 */
#include "platform/render/Texture.h"

#include "platform/data/Resources.h"

#include <stb/stb_image.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace gs {

Texture::Texture(int width, int height, std::vector<uint8_t> pixels)
    : w(width), h(height), rgba(std::move(pixels)) {}

uint32_t Texture::pixel(int x, int y) const {
    // Nothing checks the range here, so x and y must lie inside the picture.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

std::shared_ptr<Texture> Texture::decodePng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nullptr;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // The decoder takes the length as an int, so larger files are turned away before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX))
        return nullptr;
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for RGBA whatever channel count the file has.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                &width, &height, &channels, 4);
    if (!data)
        return nullptr;
    // PNG rows come top first; flip them so row 0 is the bottom, like the screen.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> pixels(row * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[row * (height - 1 - y)], data + row * y, row);
    stbi_image_free(data);
    return std::make_shared<Texture>(width, height, std::move(pixels));
}

std::shared_ptr<Texture> Texture::load(const std::string& path) {
    auto file = Resources::filePath(path, {"png"});
    if (!file)
        return nullptr;
    return decodePng(*file);
}

}  // namespace gs
