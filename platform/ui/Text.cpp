/*
 * Turns a string into glyph quads line by line, measuring with the installed glyph source or,
 * without one, with fixed boxes. The setters store a value and mark the vertices dirty;
 * populateMesh() makes the geometry later. It shares layLines() with textBounds(), so drawing and
 * measuring follow the same line breaks and alignment. Glyphs are measured in whole screen pixels,
 * and the scale from raster() turns the results back into layout units.
 */
#include "platform/ui/Text.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Utf8.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gs {

namespace {

// The full-width range stops at U+FF60 because the half-width forms after it are narrow.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Blank characters get no quad but may still advance the line.
bool isBlank(char32_t c) {
    return c <= 0x20 || c == 0x7F || (c >= 0x80 && c <= 0xA0) || c == 0x3000 || c == 0x200B ||
           c == 0xFEFF;
}

class FixedAdvance final : public Text::GlyphSource {
public:
    Text::Glyph glyph(char32_t c, int size, std::string_view) const override {
        const float s = static_cast<float>(size);
        Text::Glyph g;
        if (c == 0x200B || c == 0xFEFF)
            return g;  // zero width
        // At size 20 a tab advances 40, a wide character 20 and any other 10.
        g.advance = c == '\t' ? s * 2 : isWide(c) ? s : s * 0.5f;
        g.size = {g.advance, s};
        g.visible = !isBlank(c);
        return g;
    }
    float lineHeight(int size, std::string_view) const override { return static_cast<float>(size); }
};

const FixedAdvance kFixedAdvance;
const Text::GlyphSource* installedSource = nullptr;

const Text::GlyphSource& source() {
    return installedSource ? *installedSource : kFixedAdvance;
}

// Width of the line starting at `at`, leaving `at` at its end (before the "\n").
float lineWidth(std::string_view text, size_t& at, int size, std::string_view font) {
    float w = 0;
    // Testing a raw byte for the line break is sound, as no byte of a multi-byte UTF-8 sequence
    // equals "\n".
    while (at < text.size() && text[at] != '\n') {
        const char32_t c = decodeUtf8(text, at);
        // Skipping the carriage return makes "\r\n" measure the same as "\n".
        if (c != '\r')
            w += source().glyph(c, size, font).advance;
    }
    return w;
}

}  // namespace

std::span<const EnumName> enumNames(Text::Alignment) {
    using A = Text::Alignment;
    static constexpr std::array<EnumName, 9> names{{
        {"UpperLeft", static_cast<int>(A::UpperLeft)},
        {"UpperCenter", static_cast<int>(A::UpperCenter)},
        {"UpperRight", static_cast<int>(A::UpperRight)},
        {"MiddleLeft", static_cast<int>(A::MiddleLeft)},
        {"MiddleCenter", static_cast<int>(A::MiddleCenter)},
        {"MiddleRight", static_cast<int>(A::MiddleRight)},
        {"LowerLeft", static_cast<int>(A::LowerLeft)},
        {"LowerCenter", static_cast<int>(A::LowerCenter)},
        {"LowerRight", static_cast<int>(A::LowerRight)},
    }};
    return names;
}

// Keeps the bare pointer, so the source must outlive its use here. Texts already built are not
// marked dirty by the change.
void Text::setGlyphSource(const GlyphSource* s) {
    installedSource = s;
}

const Text::GlyphSource* Text::glyphSource() {
    return installedSource;
}

void Text::fields(FieldVisitor& v) {
    Graphic::fields(v);
    v.field("text", content);
    v.field("font", fontPath);
    v.field("fontSize", size);
    v.field("alignment", align);
    v.field("lineSpacing", spacing);
}

// Setting the same text again costs no rebuild, so callers may do it every frame.
void Text::setText(std::string t) {
    if (t == content)
        return;
    content = std::move(t);
    setVerticesDirty();
}

void Text::setFont(std::string path) {
    fontPath = std::move(path);
    setVerticesDirty();
}

void Text::setFontSize(int s) {
    size = s;
    setVerticesDirty();
}

void Text::setAlignment(Alignment a) {
    align = a;
    setVerticesDirty();
}

void Text::setLineSpacing(float s) {
    spacing = s;
    setVerticesDirty();
}

float Text::meshScale() const {
    const Canvas* canvas = gameObject().getComponentInParent<Canvas>();
    return canvas ? canvas->scaleFactor() : 1;
}

Text::Raster Text::raster() const {
    // Set in whole pixels at the size it shows and measured back in layout units, so that
    // each glyph lands on the screen pixel for pixel (a text may grow by the rounding).
    const float k = meshScale();
    // Size 15 at scale 1.5 is 22.5, set at 23 pixels and measured back as 15.33 units. The outer
    // limit keeps tiny scales from rounding to zero pixels.
    const int px = std::max(static_cast<int>(std::lround(std::max(size, 1) * k)), 1);
    return {px, k};
}

Vec2 Text::preferredSize() const {
    return preferredSize(raster());
}

Vec2 Text::preferredSize(Raster at) const {
    float widest = 0;
    int lines = 1;
    for (size_t i = 0;;) {
        widest = std::max(widest, lineWidth(content, i, at.px, fontPath));
        // The end is tested after measuring, so an empty text counts one line and "a\n" counts
        // two, the last one empty.
        if (i >= content.size())
            break;
        ++i;
        ++lines;
    }
    return Vec2{widest, lines * source().lineHeight(at.px, fontPath) * spacing} *
           (1 / at.pixelsPerUnit);
}

template <class Line>
void Text::layLines(Rect r, Raster at, Line&& line) const {
    const Vec2 need = preferredSize(at);
    const float unit = 1 / at.pixelsPerUnit;
    const float lineStep = source().lineHeight(at.px, fontPath) * spacing * unit;
    // Relies on the order of the Alignment values: LowerCenter is 7, so 7 % 3 = 1 is the centre
    // column and 7 / 3 = 2 the lower row.
    const int column = static_cast<int>(align) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(align) / 3;     // 0 upper, 1 middle, 2 lower
    // In a rectangle from 0 to 100 with 40 units of text, the first line's top is 100, 70 or 40.
    // Text that is too tall runs out below, on both sides or above.
    float top = row == 0   ? r.y + r.height
                : row == 1 ? r.y + r.height * 0.5f + need.y * 0.5f
                           : r.y + need.y;
    // Allowing start to equal the size visits the empty line after a final "\n", matching the line
    // count in preferredSize().
    for (size_t start = 0; start <= content.size();) {
        size_t end = start;
        const float width = lineWidth(content, end, at.px, fontPath) * unit;
        const float x = column == 0   ? r.x
                        : column == 1 ? r.x + (r.width - width) * 0.5f
                                      : r.x + r.width - width;
        const float bottom = top - lineStep;
        line(start, end, x, bottom, width, top);
        top = bottom;
        if (end >= content.size())
            break;
        start = end + 1;
    }
}

Rect Text::textBounds() const {
    // Without this an empty text would report the height of its one empty line.
    if (content.empty())
        return {};
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};
    Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    layLines(r, raster(), [&](size_t, size_t, float x, float bottom, float width, float top) {
        lo = {std::min(lo.x, x), std::min(lo.y, bottom)};
        hi = {std::max(hi.x, x + width), std::max(hi.y, top)};
    });
    return Rect::fromMinMax(lo, hi);
}

void Text::populateMesh(UiMesh& out) {
    const Raster at = raster();
    const float unit = 1 / at.pixelsPerUnit;
    // The line's x is taken by value and serves as the pen, moving on by each glyph's advance.
    layLines(meshRect(), at, [&](size_t i, size_t end, float x, float bottom, float, float) {
        while (i < end) {
            const char32_t c = decodeUtf8(content, i);
            if (c == '\r')
                continue;
            const Glyph g = source().glyph(c, at.px, fontPath);
            if (g.visible) {
                const Vec2 lo{x, bottom}, hi{x + g.size.x * unit, bottom + g.size.y * unit};
                out.addQuad(
                    vertex(lo, g.uv.min()), vertex({lo.x, hi.y}, {g.uv.x, g.uv.y + g.uv.height}),
                    vertex(hi, g.uv.max()), vertex({hi.x, lo.y}, {g.uv.x + g.uv.width, g.uv.y}));
            }
            x += g.advance * unit;
        }
    });
}

}  // namespace gs
