#pragma once

// Whole-text file access inside the application's data folder. Every path a caller gives is
// relative to that folder; paths that would leave it are refused, never resolved.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace gs {

// Outcome of a file operation: empty `error` on success, else why it failed (for the log).
struct FileResult {
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

struct TextResult {
    std::optional<std::string> text;  // none when the file is missing or could not be read
    std::string error;                // why it could not be read; empty when it is just missing
};

class Files {
public:
    explicit Files(std::filesystem::path root);

    const std::filesystem::path& root() const { return rootFolder; }
    // The absolute path of `path` inside the data folder, or nothing when `path` is refused.
    std::optional<std::filesystem::path> resolve(std::string_view path) const;

    // A file larger than `maxBytes` is not read (an error says why).
    TextResult readText(std::string_view path,
                        std::uintmax_t maxBytes = std::numeric_limits<std::uintmax_t>::max()) const;
    // Replaces the whole file, creating missing folders. The old content stays intact until the
    // new one is complete, so a crash mid-write never leaves half a file.
    FileResult writeText(std::string_view path, std::string_view content) const;
    FileResult appendText(std::string_view path, std::string_view content) const;
    FileResult createDirectories(std::string_view path) const;
    // Deletes a file or an empty folder; deleting what is not there succeeds.
    FileResult remove(std::string_view path) const;
    bool exists(std::string_view path) const;

    // The platform's per-user folder of the game, made if missing: on Linux
    // $XDG_DATA_HOME/gunsight/gunsight, else ~/.local/share/gunsight/gunsight.
    static std::filesystem::path platformDataFolder();

private:
    std::filesystem::path rootFolder;
};

}  // namespace gs
