#include "platform/render/gl/GlyphAtlas.h"

#include "platform/core/Log.h"
#include "platform/data/Resources.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace gs {

namespace {

constexpr int kPadding = 1;
constexpr int kSolidSize = 4;

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool isBlank(char32_t c) {
    return c <= 0x20 || c == 0x7F || (c >= 0x80 && c <= 0xA0) || c == 0x3000;
}

bool isZeroWidth(char32_t c) {
    return c == 0x200B || c == 0xFEFF || c == '\r' || c == '\n';
}

}  // namespace

Rect GlyphAtlas::uvOf(int x, int y, int w, int h) const {
    const float s = static_cast<float>(side);
    return {x / s, y / s, w / s, h / s};
}

std::string GlyphAtlas::resolveFontFile(const std::string& setting) {
    if (std::filesystem::path(setting).is_absolute())
        return setting;
    if (auto file = Resources::filePath(setting, {"ttf", "ttc", "otf"}))
        return file->string();
    return setting;
}

GlyphAtlas::GlyphAtlas(std::string fontFile, int face) : file(std::move(fontFile)), fontFace(face) {
    ttfStarted = TTF_Init() == 0;
    if (!ttfStarted) {
        log::error("text: SDL2_ttf does not start: {}", TTF_GetError());
    } else if (TTF_Font* probe = TTF_OpenFontIndex(file.c_str(), 16, fontFace)) {
        fonts.emplace(16, probe);
        fontOk = true;
    } else {
        log::error("text: cannot open the font {} (face {}): {}; texts show boxes", file, fontFace,
                   TTF_GetError());
    }
    clear();
}

GlyphAtlas::~GlyphAtlas() {
    for (auto& [size, font] : fonts)
        TTF_CloseFont(font);
    if (ttfStarted)
        TTF_Quit();
}

void GlyphAtlas::clear() {
    if (full && side < kMaxSize)
        side *= 2;
    coverage.assign(static_cast<size_t>(side) * side, uint8_t{0});
    placed.clear();
    shelf = {};
    full = false;
    // The solid block sits in the first corner, away from the edge so filtering keeps it solid.
    for (int y = 0; y < kSolidSize; ++y)
        for (int x = 0; x < kSolidSize; ++x)
            coverage[static_cast<size_t>(y) * side + x] = 255;
    solid = uvOf(1, 1, kSolidSize - 2, kSolidSize - 2);
    shelf.cursorX = kSolidSize + kPadding;
    shelf.height = kSolidSize;
    markDirty(0, side);
}

std::optional<std::pair<int, int>> GlyphAtlas::takeDirtyRows() {
    if (dirtyFirst < 0)
        return std::nullopt;
    std::pair<int, int> rows{dirtyFirst, dirtyEnd};
    dirtyFirst = dirtyEnd = -1;
    return rows;
}

void GlyphAtlas::markDirty(int y0, int y1) const {
    dirtyFirst = dirtyFirst < 0 ? y0 : std::min(dirtyFirst, y0);
    dirtyEnd = std::max(dirtyEnd, y1);
}

TTF_Font* GlyphAtlas::fontOfSize(int size) const {
    if (!fontOk)
        return nullptr;
    auto it = fonts.find(size);
    if (it != fonts.end())
        return it->second;
    TTF_Font* f = TTF_OpenFontIndex(file.c_str(), size, fontFace);
    if (f)
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts.emplace(size, f);
    return f;
}

std::optional<Rect> GlyphAtlas::place(int width, int height) const {
    if (width + kPadding > side || height + kPadding > side)
        return std::nullopt;
    if (shelf.cursorX + width + kPadding > side) {
        shelf.cursorY += shelf.height + kPadding;
        shelf.cursorX = 0;
        shelf.height = 0;
    }
    if (shelf.cursorY + height + kPadding > side)
        return std::nullopt;
    Rect r(static_cast<float>(shelf.cursorX), static_cast<float>(shelf.cursorY),
           static_cast<float>(width), static_cast<float>(height));
    shelf.cursorX += width + kPadding;
    shelf.height = std::max(shelf.height, height);
    return r;
}

float GlyphAtlas::lineHeight(int size, std::string_view) const {
    size = std::max(size, 1);
    const int raster = std::min(size, kMaxRasterSize);
    TTF_Font* f = fontOfSize(raster);
    if (!f)
        return static_cast<float>(size);
    return static_cast<float>(TTF_FontLineSkip(f)) * static_cast<float>(size) / raster;
}

Text::Glyph GlyphAtlas::glyph(char32_t c, int size, std::string_view) const {
    size = std::max(size, 1);
    const int raster = std::min(size, kMaxRasterSize);
    const float scale = static_cast<float>(size) / raster;
    Text::Glyph g;
    if (isZeroWidth(c))
        return g;

    TTF_Font* f = fontOfSize(raster);
    if (!f) {
        // The boxes the layout falls back to without a font, drawn solid.
        const float s = static_cast<float>(size);
        g.advance = c == '\t' ? s * 2 : isWide(c) ? s : s * 0.5f;
        g.size = {g.advance, s};
        g.uv = solid;
        g.visible = !isBlank(c);
        return g;
    }

    const uint64_t key = (static_cast<uint64_t>(c) << 16) | static_cast<uint64_t>(raster);
    if (auto it = placed.find(key); it != placed.end()) {
        g = it->second;
        g.advance *= scale;
        g.size = g.size * scale;
        return g;
    }

    const char32_t shown = c == '\t' ? U' ' : c;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, shown, &minX, &maxX, &minY, &maxY, &advance) != 0)
        advance = raster / 2;
    Text::Glyph found;
    found.advance = static_cast<float>(c == '\t' ? advance * 4 : advance);
    if (!isBlank(c)) {
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f, shown, SDL_Color{255, 255, 255, 255});
        if (s && s->w > 0 && s->h > 0) {
            if (auto at = place(s->w, s->h)) {
                SDL_LockSurface(s);
                const SDL_PixelFormat* fmt = s->format;
                const int x0 = static_cast<int>(at->x), y0 = static_cast<int>(at->y);
                for (int y = 0; y < s->h; ++y) {
                    // Surfaces run top to bottom, the atlas bottom to top.
                    const auto* row =
                        static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
                    uint8_t* out = &coverage[static_cast<size_t>(y0 + s->h - 1 - y) * side + x0];
                    for (int x = 0; x < s->w; ++x) {
                        uint32_t px = 0;
                        std::memcpy(&px, row + x * fmt->BytesPerPixel,
                                    std::min<int>(fmt->BytesPerPixel, 4));
                        out[x] = static_cast<uint8_t>((px & fmt->Amask) >> fmt->Ashift);
                    }
                }
                SDL_UnlockSurface(s);
                markDirty(y0, y0 + s->h);
                found.size = {static_cast<float>(s->w), static_cast<float>(s->h)};
                found.uv = uvOf(x0, y0, s->w, s->h);
                found.visible = true;
            } else {
                full = true;
            }
        }
        if (s)
            SDL_FreeSurface(s);
        // Left out when the atlas is full, so the glyph is tried again once it is cleared.
        if (!found.visible && full)
            return {found.advance * scale, {}, {}, false};
    }
    placed.emplace(key, found);
    g = found;
    g.advance *= scale;
    g.size = g.size * scale;
    return g;
}

}  // namespace gs
