#pragma once

// The game's packed content, addressed by path without extension under the resources folder
// ("EnemyPlane/FlyEnemyBULLET", "Audio/playerShoot"). A path never reaches outside that folder:
// absolute paths, "..", ".", empty parts, backslashes and NUL characters are refused, which
// also keeps one spelling per resource for the caches keyed by path.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gs {

class Resources {
public:
    // The resources folder: the one set by the host, else the GUNSIGHT_RESOURCES environment
    // variable, else the installed one beside the binary (share/gunsight next to bin/), else
    // the source folder the build was configured with.
    static std::filesystem::path root();
    // An empty path goes back to the environment or build default.
    static void setRoot(std::filesystem::path folder);

    // Whether `path` names something inside the resources folder; `ext` is a bare extension
    // ("json", "ogg") of letters and digits.
    static bool isValidPath(std::string_view path);

    // The refusal of a bad path is logged; a missing file is not (callers say what was missing).
    static bool exists(std::string_view path, std::string_view ext);
    static std::optional<std::string> readText(std::string_view path, std::string_view ext);
    // The file of the first extension that exists, in the order given.
    static std::optional<std::filesystem::path> filePath(std::string_view path,
                                                         std::span<const std::string_view> exts);
    static std::optional<std::filesystem::path> filePath(
        std::string_view path, std::initializer_list<std::string_view> exts) {
        return filePath(path, std::span<const std::string_view>(exts.begin(), exts.size()));
    }

    // How logs name a resource file: "resources/scenes/Game.json", whatever the folder.
    static std::string displayName(std::string_view path, std::string_view ext);
    // A path from data as a log line may show it: control characters become '?'.
    static std::string printable(std::string_view path);
};

}  // namespace gs
