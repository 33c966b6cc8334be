#pragma once

#include "platform/ui/Graphic.h"

#include <span>
#include <string>
#include <string_view>

namespace gs {

// UTF-8 text laid out in its rectangle, one quad per visible character; lines break only at
// "\n". The font is a path (empty: the game's font setting) and a size in layout units. The
// glyphs are set at the size the text shows on the screen (the size times its canvas's
// scale, in whole pixels), never scaled up from smaller ones, and measured back in layout
// units. Until
// a glyph atlas is installed (`setGlyphSource`), glyphs are boxes of a fixed advance: half
// the size for narrow characters, the whole size for wide ones (CJK, Hangul, full-width).
class Text : public Graphic {
    GS_COMPONENT(Text)
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };

    struct Glyph {
        float advance = 0;
        Vec2 size;  // of the quad, pixels
        Rect uv;    // in the font's atlas
        bool visible = false;
    };
    // Where glyph measures and atlas places come from.
    class GlyphSource {
    public:
        virtual ~GlyphSource() = default;
        virtual Glyph glyph(char32_t codePoint, int size, std::string_view font) const = 0;
        virtual float lineHeight(int size, std::string_view font) const = 0;
    };
    // Installs the source of every text (null: the fixed-advance boxes). The renderer installs
    // its atlas at start-up, before any text is built.
    static void setGlyphSource(const GlyphSource* source);
    static const GlyphSource* glyphSource();

    Text() = default;
    Text(const Text&) = default;

    void fields(FieldVisitor& v) override;

    const std::string& text() const { return content; }
    void setText(std::string t);
    const std::string& font() const { return fontPath; }
    void setFont(std::string path);
    int fontSize() const { return size; }
    void setFontSize(int s);
    Alignment alignment() const { return align; }
    void setAlignment(Alignment a);
    float lineSpacing() const { return spacing; }
    void setLineSpacing(float s);

    // The size the text needs: its widest line by its lines' height.
    Vec2 preferredSize() const;
    // Where the lines of glyphs lie as laid out in the current rectangle, in the object's own
    // space: from the first line's top to the last one's bottom, across the widest line's
    // advances. Empty for an empty text. A text whose bounds leave its rectangle overflows.
    Rect textBounds() const;

protected:
    void populateMesh(UiMesh& out) override;
    // Pixels a layout unit of the canvas the text is on.
    float meshScale() const override;

private:
    // The pixel size the glyphs are set at, and the pixels that make one layout unit at it.
    struct Raster {
        int px = 1;
        float pixelsPerUnit = 1;
    };
    Raster raster() const;
    Vec2 preferredSize(Raster at) const;
    // Places each line in `r`: line(start, end, x, bottom, width, top), with the line's bytes
    // [start, end) of the text.
    template <class Line>
    void layLines(Rect r, Raster at, Line&& line) const;

    std::string content;
    std::string fontPath;
    int size = 14;
    Alignment align = Alignment::UpperLeft;
    float spacing = 1;
};

std::span<const EnumName> enumNames(Text::Alignment);

}  // namespace gs
