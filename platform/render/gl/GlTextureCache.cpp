#include "platform/render/gl/GlTextureCache.h"

#include "platform/render/Texture.h"

#include <algorithm>
#include <vector>

namespace gs {

GLuint uploadTexture(int width, int height, const uint8_t* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Far and small, a texture reads from a smaller copy: fewer texels fetched, no shimmer.
    // One level per pixel (no blend between two) keeps the fetch as cheap as plain bilinear.
    glGenerateMipmap(GL_TEXTURE_2D);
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
