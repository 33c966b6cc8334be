#include "platform/render/gl/GlTextureCache.h"

#include "platform/render/Texture.h"

namespace gs {

namespace {

uint64_t fingerprintOf(const Texture& t) {
    // Size, storage and a handful of pixels: enough to tell two textures apart without
    // reading every pixel each frame.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    mix(static_cast<uint64_t>(t.width()));
    mix(static_cast<uint64_t>(t.height()));
    mix(reinterpret_cast<uintptr_t>(t.pixels().data()));
    const size_t count = t.pixels().size() / 4;
    for (size_t i = 0; count > 0 && i < 16; ++i) {
        const size_t at = (count - 1) * i / 15;
        mix(t.pixel(static_cast<int>(at % t.width()), static_cast<int>(at / t.width())));
    }
    return h;
}

}  // namespace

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
    const uint64_t fp = fingerprintOf(texture);
    Entry& e = entries[&texture];
    if (e.id == 0 || e.fingerprint != fp) {
        if (e.id != 0)
            glDeleteTextures(1, &e.id);
        const bool empty =
            texture.width() <= 0 || texture.height() <= 0 ||
            texture.pixels().size() < static_cast<size_t>(texture.width()) * texture.height() * 4;
        const uint8_t white[4] = {255, 255, 255, 255};
        e.id = empty ? uploadTexture(1, 1, white)
                     : uploadTexture(texture.width(), texture.height(), texture.pixels().data());
        e.fingerprint = fp;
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
