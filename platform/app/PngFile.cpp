#include "platform/app/PngFile.h"

// Static, so a test that carries its own copy of the writer links beside this one.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace gs {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    const size_t row = static_cast<size_t>(width) * 4;
    if (width <= 0 || height <= 0 || rgba.size() < row * height)
        return false;
    std::vector<uint8_t> flipped(row * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[row * y], &rgba[row * (height - 1 - y)], row);
    // Encoded in memory first: stb's own file writer ignores a failed write, so a full disk
    // would pass for success with a truncated file.
    std::vector<uint8_t> png;
    auto collect = [](void* context, void* data, int size) {
        auto* bytes = static_cast<uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(context)->insert(
            static_cast<std::vector<uint8_t>*>(context)->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(collect, &png, width, height, 4, flipped.data(),
                               static_cast<int>(row)) == 0)
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    written = std::fflush(f) == 0 && written;
    written = std::fclose(f) == 0 && written;
    // A truncated picture is worse than none; a device node (/dev/full) is not ours to remove.
    std::error_code ec;
    if (!written && std::filesystem::is_regular_file(path, ec))
        std::filesystem::remove(path, ec);
    return written;
}

}  // namespace gs
