#pragma once

#include <string_view>

namespace gs {

// The code point starting at `at`, moving `at` past it. Malformed or truncated sequences,
// overlong forms, surrogates and values past U+10FFFF decode as U+FFFD one byte at a time,
// so bad text shows replacement marks instead of swallowing the characters after it.
char32_t decodeUtf8(std::string_view text, size_t& at);

}  // namespace gs
