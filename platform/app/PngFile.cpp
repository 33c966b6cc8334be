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

#include <cstring>

namespace gs {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    const size_t row = static_cast<size_t>(width) * 4;
    if (width <= 0 || height <= 0 || rgba.size() < row * height)
        return false;
    std::vector<uint8_t> flipped(row * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[row * y], &rgba[row * (height - 1 - y)], row);
    return stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row)) !=
           0;
}

}  // namespace gs
