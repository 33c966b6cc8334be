/*
 * Judges a path by its text alone, part by part, without consulting the disk.
 */
#include "platform/device/SafePath.h"

namespace gs {

std::optional<std::filesystem::path> safeRelativePath(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::filesystem::path p(path);
    if (p.has_root_path())
        return std::nullopt;
    bool named = false;
    for (const auto& part : p) {
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            named = true;
    }
    // "." and "./" name only the root itself, so they give nothing.
    if (!named)
        return std::nullopt;
    // "a/./b" comes out as "a/b".
    return p.lexically_normal();
}

}  // namespace gs
