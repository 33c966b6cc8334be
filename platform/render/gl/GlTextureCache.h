#pragma once

// GPU copies of the textures drawn, keyed by the texture they copy. Textures do not change
// once made, but one that is freed can be followed by another at the same address, so each
// entry remembers which texture it copied; entries not drawn for a while are freed. Once a
// texture read from a file is uploaded, its pixels in memory are let go.

#include "platform/render/gl/GlApi.h"

#include <cstdint>
#include <unordered_map>

namespace gs {

class Texture;

class GlTextureCache {
public:
    GlTextureCache() = default;
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    // The GPU texture of `texture`, uploaded on first use.
    GLuint get(const Texture& texture, int64_t frame);
    // Frees the entries not used in the last `idleFrames` frames.
    void collect(int64_t frame, int64_t idleFrames);
    size_t size() const { return entries.size(); }

private:
    struct Entry {
        GLuint id = 0;
        uint64_t texture = 0;  // the id of the texture copied
        int64_t lastUsed = 0;
    };
    std::unordered_map<const Texture*, Entry> entries;
};

// Uploads RGBA8 rows (bottom row first) as a linear-filtered, mipmapped, edge-clamped texture.
GLuint uploadTexture(int width, int height, const uint8_t* rgba);

}  // namespace gs
