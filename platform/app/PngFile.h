#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gs {

// Writes RGBA8 pixels whose rows run bottom to top (as GL reads them) to a PNG file, top row
// first as PNG wants; false when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace gs
