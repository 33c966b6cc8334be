/*
 * Decodes one code point per call: the lead byte gives the length, the following bytes add six
 * bits each, and the result is range-checked before `at` moves past the sequence.
 */
#include "platform/ui/Utf8.h"

namespace gs {

char32_t decodeUtf8(std::string_view text, size_t& at) {
    constexpr char32_t kReplacement = 0xFFFD;
    // The caller must ensure `at` is below text.size().
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length;
    char32_t cp;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        ++at;
        return kReplacement;
    }
    if (at + length > text.size()) {
        ++at;
        return kReplacement;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[at + i]);
        if ((b & 0xC0) != 0x80) {
            ++at;
            return kReplacement;
        }
        // For C3 A9, cp starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by length: C0 80 yields 0, below 0x80, so it is rejected as overlong.
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += length;
    return cp;
}

}  // namespace gs
