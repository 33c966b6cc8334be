#pragma once

// JSON nested `depth` objects deep, {"a":{"a":...1...}}: the shape of the settings answer that
// once ran the game's stack out (100,000 levels, 600 KB).

#include <string>

namespace gs::test {

inline std::string deepJson(int depth, const std::string& key = "a") {
    std::string open = "{\"" + key + "\":";
    std::string out;
    out.reserve(static_cast<size_t>(depth) * (open.size() + 1) + 1);
    for (int i = 0; i < depth; ++i)
        out += open;
    out += '1';
    out.append(static_cast<size_t>(depth), '}');
    return out;
}

}  // namespace gs::test
