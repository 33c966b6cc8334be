/*
 * Finds out whether JSON nests too deeply by counting open brackets in one pass over the raw text,
 * stopping at the first one past the limit.
 */
#include "platform/core/JsonDepth.h"

namespace gs {

bool jsonTooDeep(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and expose its brackets to the count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                // With a limit of 256, the 256th open bracket still passes and the 257th returns
                // true.
                if (++depth > limit)
                    return true;
                break;
            case ']':
            case '}':
                // A stray closer is the parser's to report; it must not buy depth later on.
                if (depth > 0)
                    --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

std::string jsonTooDeepReason(int limit) {
    return "nested deeper than " + std::to_string(limit) + " levels";
}

}  // namespace gs
