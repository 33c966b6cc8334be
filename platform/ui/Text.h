#pragma once

#include "platform/ui/Graphic.h"

#include <span>
#include <string>
#include <string_view>

namespace gs {

// UTF-8 text laid out in its rectangle, one quad per visible character; lines break only at
// "\n". The font is a path (empty: the game's font setting) and a size in pixels. Until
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

protected:
    void populateMesh(UiMesh& out) override;

private:
    std::string content;
    std::string fontPath;
    int size = 14;
    Alignment align = Alignment::UpperLeft;
    float spacing = 1;
};

std::span<const EnumName> enumNames(Text::Alignment);

}  // namespace gs
