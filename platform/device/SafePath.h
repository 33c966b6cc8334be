#pragma once

// Callers name files and resources by paths relative to a root folder (the data folder, the
// resources folder). A path from outside must never reach beyond that root, so every facility
// that takes one runs it through here first.

#include <filesystem>
#include <optional>
#include <string_view>

namespace gs {

// `path` as a relative path that stays under its root, or nothing when it is empty, absolute,
// holds a ".." part or a NUL character.
std::optional<std::filesystem::path> safeRelativePath(std::string_view path);

}  // namespace gs
