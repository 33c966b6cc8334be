/*
 * Turns a code point and size into a measured glyph with texture coordinates, rasterising it once
 * and handing the coverage to the renderer as pending rectangles. glyph() looks in the placed map
 * first, then sets the font size, measures, renders, finds room on the current shelf and queues
 * the pixels. The lookups are const yet fill mutable caches, so a layout pass can change the
 * atlas. Texture coordinates depend on the atlas side, which changes only in clear(), where the
 * placed glyphs are dropped too. When room runs out, glyphs keep their advance but stay invisible
 * until clear() is called.
 */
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

// Empty texels left right of and above each placed rectangle, so that linear filtering at a
// glyph's border does not pick up its neighbour.
constexpr int kPadding = 1;
constexpr int kSolidSize = 4;

// Consulted only when no font is usable: these code points get a box a full size wide, others half
// of that.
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

// clear() runs at the end even when the font failed to open, because the fallback boxes take their
// texture coordinates from the solid block it places.
GlyphAtlas::GlyphAtlas(std::string fontFile, int face) : file(std::move(fontFile)), fontFace(face) {
    ttfStarted = TTF_Init() == 0;
    if (!ttfStarted) {
        log::error("text: SDL2_ttf does not start: {}", TTF_GetError());
    } else if ((font = TTF_OpenFontIndex(file.c_str(), 16, fontFace))) {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        fontSize = 16;
        fontOk = true;
    } else {
        log::error("text: cannot open the font {} (face {}): {}; texts show boxes", file, fontFace,
                   TTF_GetError());
    }
    clear();
}

GlyphAtlas::~GlyphAtlas() {
    // The font has to be closed while SDL2_ttf is still running, and TTF_Quit pairs only with a
    // TTF_Init that succeeded.
    if (font)
        TTF_CloseFont(font);
    if (ttfStarted)
        TTF_Quit();
}

void GlyphAtlas::clear() {
    // The side must change before uvOf() is called below, which divides by it. Clearing an atlas
    // that is not full keeps its size.
    if (full && side < kMaxSize)
        side *= 2;
    placed.clear();
    shelf = {};
    full = false;
    waiting.clear();
    waitingCoverage.clear();
    afresh = true;
    // The solid block sits in the first corner, away from the edge so filtering keeps it solid.
    uint8_t* block = addPending(0, 0, kSolidSize, kSolidSize);
    std::fill_n(block, kSolidSize * kSolidSize, uint8_t{255});
    // Only the inner 2 × 2 texels of the 4 × 4 block are used: at side 512 the rectangle starts at
    // 1/512 and spans 2/512 each way.
    solid = uvOf(1, 1, kSolidSize - 2, kSolidSize - 2);
    shelf.cursorX = kSolidSize + kPadding;
    shelf.height = kSolidSize;
}

void GlyphAtlas::pendingTaken() {
    waiting.clear();
    afresh = false;
    // A screen of new large glyphs can leave a buffer far bigger than the few glyphs a
    // frame usually adds.
    constexpr size_t kKeptCoverage = 64 * 1024;
    // clear() on a vector keeps its capacity; swapping with an empty one gives the memory back.
    if (waitingCoverage.capacity() > kKeptCoverage)
        std::vector<uint8_t>().swap(waitingCoverage);
    else
        waitingCoverage.clear();
}

// The returned pointer holds only until the next call, since the resize may move the buffer;
// entries therefore store offsets.
uint8_t* GlyphAtlas::addPending(int x, int y, int width, int height) const {
    const size_t offset = waitingCoverage.size();
    waiting.push_back({x, y, width, height, offset});
    waitingCoverage.resize(offset + static_cast<size_t>(width) * height);
    return waitingCoverage.data() + offset;
}

TTF_Font* GlyphAtlas::fontOfSize(int size) const {
    if (!fontOk)
        return nullptr;
    if (size != fontSize) {
        // A size the face cannot take shows boxes, as a face that cannot be opened does.
        if (TTF_SetFontSize(font, size) != 0) {
            // Callers ask for sizes of at least 1, so 0 never matches and the next request sets
            // the size again.
            fontSize = 0;
            return nullptr;
        }
        fontSize = size;
    }
    return font;
}

// Fills shelves left to right and stacks them upwards. With side 512, cursorX 500 and width 20,
// 500 + 20 + 1 exceeds 512, so a new shelf opens above the tallest glyph of the old one.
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
    auto it = lineSkips.find(raster);
    if (it == lineSkips.end()) {
        TTF_Font* f = fontOfSize(raster);
        if (!f)
            return static_cast<float>(size);
        it = lineSkips.emplace(raster, static_cast<float>(TTF_FontLineSkip(f))).first;
    }
    // Size 320 takes the line skip measured at 160 and doubles it.
    return it->second * static_cast<float>(size) / raster;
}

Text::Glyph GlyphAtlas::glyph(char32_t c, int size, std::string_view) const {
    size = std::max(size, 1);
    const int raster = std::min(size, kMaxRasterSize);
    const float scale = static_cast<float>(size) / raster;
    Text::Glyph g;
    if (isZeroWidth(c))
        return g;

    // Placed glyphs need no font, so a text laid out again does not set the face's size.
    const uint64_t key = (static_cast<uint64_t>(c) << 16) | static_cast<uint64_t>(raster);
    // Entries are kept in raster units and scaled on the way out, so sizes 160 and 200 share one
    // entry, the latter scaled by 1.25.
    if (auto it = placed.find(key); it != placed.end()) {
        g = it->second;
        g.advance *= scale;
        g.size = g.size * scale;
        return g;
    }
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

    const char32_t shown = c == '\t' ? U' ' : c;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, shown, &minX, &maxX, &minY, &maxY, &advance) != 0)
        advance = raster / 2;
    Text::Glyph found;
    found.advance = static_cast<float>(c == '\t' ? advance * 4 : advance);
    // Blank characters take no atlas room, but their advance is still cached below.
    if (!isBlank(c)) {
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f, shown, SDL_Color{255, 255, 255, 255});
        if (s && s->w > 0 && s->h > 0) {
            if (auto at = place(s->w, s->h)) {
                SDL_LockSurface(s);
                const SDL_PixelFormat* fmt = s->format;
                const int x0 = static_cast<int>(at->x), y0 = static_cast<int>(at->y);
                uint8_t* coverage = addPending(x0, y0, s->w, s->h);
                for (int y = 0; y < s->h; ++y) {
                    // Surfaces run top to bottom, the atlas bottom to top.
                    const auto* row =
                        static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
                    uint8_t* out = coverage + static_cast<size_t>(s->h - 1 - y) * s->w;
                    for (int x = 0; x < s->w; ++x) {
                        uint32_t px = 0;
                        // Copies at most four bytes of the pixel, from which the alpha mask and
                        // shift extract the coverage.
                        std::memcpy(&px, row + x * fmt->BytesPerPixel,
                                    std::min<int>(fmt->BytesPerPixel, 4));
                        out[x] = static_cast<uint8_t>((px & fmt->Amask) >> fmt->Ashift);
                    }
                }
                SDL_UnlockSurface(s);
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
