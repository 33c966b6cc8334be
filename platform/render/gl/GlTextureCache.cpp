#include "platform/render/gl/GlTextureCache.h"

#include "platform/render/Texture.h"

#include <algorithm>
#include <vector>

namespace gs {

namespace {

// One level of a mipmap chain from the level above it: each texel the mean of the 2 × 2 it
// covers (the last row or column repeated where the size is odd).
void halve(const uint8_t* from, int width, int height, std::vector<uint8_t>& to) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    to.resize(static_cast<size_t>(w) * h * 4);
    auto at = [&](int x, int y) {
        return from +
               (static_cast<size_t>(std::min(y, height - 1)) * width + std::min(x, width - 1)) * 4;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t *a = at(2 * x, 2 * y), *b = at(2 * x + 1, 2 * y),
                          *c = at(2 * x, 2 * y + 1), *d = at(2 * x + 1, 2 * y + 1);
            uint8_t* out = &to[(static_cast<size_t>(y) * w + x) * 4];
            for (int i = 0; i < 4; ++i)
                out[i] = static_cast<uint8_t>((a[i] + b[i] + c[i] + d[i] + 2) / 4);
        }
}

}  // namespace

GLuint uploadTexture(int width, int height, const uint8_t* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Far and small, a texture reads from a smaller copy: fewer texels fetched, no shimmer.
    // The copies are made here rather than by glGenerateMipmap: a software driver builds a
    // program of its own for that the first time, the longest single wait before the first
    // picture of the game, and the textures are small enough that halving them costs little.
    std::vector<uint8_t> level, next;
    const uint8_t* above = rgba;
    for (int w = width, h = height, n = 1; w > 1 || h > 1; ++n) {
        halve(above, w, h, next);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        level.swap(next);
        above = level.data();
    }
    // One level per pixel (no blend between two) keeps the fetch as cheap as plain bilinear.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

GlTextureCache::~GlTextureCache() {
    for (auto& [texture, e] : entries)
        glDeleteTextures(1, &e.id);
}

GLuint GlTextureCache::get(const Texture& texture, int64_t frame) {
    Entry& e = entries[&texture];
    if (e.id == 0 || e.texture != texture.id()) {
        if (e.id != 0)
            glDeleteTextures(1, &e.id);
        const size_t bytes = static_cast<size_t>(std::max(texture.width(), 0)) *
                             static_cast<size_t>(std::max(texture.height(), 0)) * 4;
        const std::vector<uint8_t>& pixels = texture.pixels();
        const bool empty = bytes == 0 || pixels.size() < bytes;
        const uint8_t white[4] = {255, 255, 255, 255};
        e.id = empty ? uploadTexture(1, 1, white)
                     : uploadTexture(texture.width(), texture.height(), pixels.data());
        e.texture = texture.id();
        // The driver holds the picture now; a file's copy in memory would only repeat it.
        texture.releasePixels();
    }
    e.lastUsed = frame;
    return e.id;
}

void GlTextureCache::collect(int64_t frame, int64_t idleFrames) {
    for (auto it = entries.begin(); it != entries.end();) {
        if (frame - it->second.lastUsed <= idleFrames) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.id);
        it = entries.erase(it);
    }
}

}  // namespace gs
