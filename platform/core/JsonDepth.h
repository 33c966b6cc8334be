#pragma once

// A cap on how deeply JSON from outside the game may nest. The parser copes with any depth,
// but comparing, copying and writing a parsed tree recurse once per level, so an answer nested
// a hundred thousand levels deep ran the stack out. Every reader of outside JSON checks the
// text first, before anything walks it; no file of ours comes near the cap.

#include <string>
#include <string_view>

namespace gs {

inline constexpr int maxJsonDepth = 256;

// True when the arrays and objects of `text` nest deeper than `limit` (brackets inside strings
// do not count). A linear scan that needs no valid JSON, so it can run before the parser.
bool jsonTooDeep(std::string_view text, int limit = maxJsonDepth);

// The reason the readers give for such text: "nested deeper than 256 levels".
std::string jsonTooDeepReason(int limit = maxJsonDepth);

}  // namespace gs
