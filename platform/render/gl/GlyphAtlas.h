#pragma once

// The glyphs of every text, rasterised by SDL2_ttf on first use into one coverage atlas that
// the renderer holds as a texture. It is the texts' glyph source, so layout and drawing use
// the same measures. The atlas never moves a glyph once placed (texts keep their texture
// coordinates); when it fills up it is marked, and the renderer starts it afresh, twice the
// size up to the largest, before the next frame and has every text rebuilt. It starts small,
// because the driver holds every texel of it all session: a minute of play, menus and dialogs
// included, fills under half of the starting size in English and in Chinese.
// A session that needs more pays one rebuild of its texts to grow it. The texture is the only
// whole copy: the atlas keeps just the glyphs placed since the renderer last wrote them in.
// One font face serves every size, set to each size as a glyph of it is rasterised.

#include "platform/ui/Text.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace gs {

class GlyphAtlas final : public Text::GlyphSource {
public:
    static constexpr int kStartSize = 512;
    static constexpr int kMaxSize = 2048;
    // Bigger texts scale up glyphs of this size instead of filling the atlas.
    static constexpr int kMaxRasterSize = 160;

    // `fontFile` is opened with SDL2_ttf, face `face`. A font that cannot be opened is logged
    // once, and texts show boxes of a fixed advance instead of letters.
    GlyphAtlas(std::string fontFile, int face);
    ~GlyphAtlas() override;
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Resolves the font setting: an absolute path as it stands, else a resource path.
    static std::string resolveFontFile(const std::string& setting);

    Text::Glyph glyph(char32_t codePoint, int size, std::string_view font) const override;
    float lineHeight(int size, std::string_view font) const override;

    bool hasFont() const { return fontOk; }
    // The side of the square atlas in pixels.
    int size() const { return side; }

    // A glyph placed since the renderer last took them: its rectangle in the atlas, rows
    // bottom to top, and its coverage, one byte a pixel, width × height of them, in the same
    // order at `offset` in pendingCoverage().
    struct Pending {
        int x = 0, y = 0, width = 0, height = 0;
        size_t offset = 0;
    };
    // The texture is to start afresh, all clear at size(), before the pending glyphs go in:
    // the atlas is new or was cleared since.
    bool startsAfresh() const { return afresh; }
    const std::vector<Pending>& pending() const { return waiting; }
    const std::vector<uint8_t>& pendingCoverage() const { return waitingCoverage; }
    // The renderer has written the pending glyphs into its texture.
    void pendingTaken();
    // A glyph did not fit; `clear` makes room, growing the atlas if it can.
    bool overflowed() const { return full; }
    void clear();
    size_t glyphCount() const { return placed.size(); }

private:
    struct Shelf {
        int cursorX = 0, cursorY = 0, height = 0;
    };

    TTF_Font* fontOfSize(int size) const;
    std::optional<Rect> place(int width, int height) const;
    Rect uvOf(int x, int y, int w, int h) const;
    // Room for a pending glyph's coverage, rows bottom to top.
    uint8_t* addPending(int x, int y, int width, int height) const;

    std::string file;
    int fontFace;
    bool ttfStarted = false;
    bool fontOk = false;
    int side = kStartSize;
    TTF_Font* font = nullptr;
    mutable int fontSize = 0;
    mutable std::map<int, float> lineSkips;
    mutable std::unordered_map<uint64_t, Text::Glyph> placed;
    mutable std::vector<Pending> waiting;
    mutable std::vector<uint8_t> waitingCoverage;
    mutable Shelf shelf;
    bool afresh = true;
    mutable bool full = false;
    // A solid block that box glyphs show when there is no font.
    Rect solid;
};

}  // namespace gs
