/*
 * Reads, writes, appends and deletes files under one root folder, and finds the per-user folder
 * that can serve as that root. Each operation on a caller's path first goes through `resolve` and
 * stops there when the path is refused. Failures come back as text in the result, built by the
 * small helpers at the top. The object holds nothing but the root, so no call depends on an
 * earlier one.
 */
#include "platform/device/Files.h"

#include "platform/core/Log.h"
#include "platform/device/SafePath.h"

#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace gs {

namespace fs = std::filesystem;

namespace {

// HOME when it is absolute, else the password database's entry.
std::optional<fs::path> homeFolder() {
    // An unset, empty or relative HOME falls through to the password entry. If that gives nothing
    // either, the bad value is still in `home`, so the same test runs again below.
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    if (!home || home[0] != '/')
        return std::nullopt;
    // The path copies the characters; `pw_dir` points into storage that a later getpwuid call may
    // overwrite.
    return fs::path(home);
}

FileResult refused(std::string_view path) {
    return {"path \"" + std::string(path) + "\" is not a relative path inside the data folder"};
}

FileResult fromErrorCode(const std::error_code& ec) {
    if (!ec)
        return {};
    return {ec.message()};
}

FileResult ensureParent(const fs::path& file) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return fromErrorCode(ec);
}

}  // namespace

Files::Files(fs::path root) : rootFolder(std::move(root)) {}

std::optional<fs::path> Files::resolve(std::string_view path) const {
    auto relative = safeRelativePath(path);
    if (!relative)
        return std::nullopt;
    return rootFolder / *relative;
}

TextResult Files::readText(std::string_view path, std::uintmax_t maxBytes) const {
    auto file = resolve(path);
    if (!file)
        return {std::nullopt, refused(path).error};
    std::error_code ec;
    if (!fs::is_regular_file(*file, ec)) {
        // Something that exists but is no regular file is an error, while a missing file gives
        // neither text nor error.
        if (fs::exists(*file, ec))
            return {std::nullopt, "not a regular file"};
        return {};
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in)
        return {std::nullopt, std::strerror(errno)};
    // Checked on the open file and again while reading, so a file that grows after the check
    // is still cut off at the cap.
    const std::uintmax_t size = fs::file_size(*file, ec);
    if (!ec && size > maxBytes)
        return {std::nullopt, "larger than " + std::to_string(maxBytes) + " bytes"};
    std::string text;
    char chunk[64 * 1024];
    // The last read usually comes up short and sets the fail bit, so the byte count keeps the loop
    // going for it. A 100 KiB file gives 65536 bytes, then 36864 with the stream failed, then 0,
    // which ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        if (text.size() + static_cast<std::uintmax_t>(in.gcount()) > maxBytes)
            return {std::nullopt, "larger than " + std::to_string(maxBytes) + " bytes"};
        text.append(chunk, static_cast<size_t>(in.gcount()));
    }
    if (in.bad())
        return {std::nullopt, "read error"};
    return {std::move(text), {}};
}

FileResult Files::writeText(std::string_view path, std::string_view content) const {
    auto file = resolve(path);
    if (!file)
        return refused(path);
    if (auto made = ensureParent(*file); !made)
        return made;
    // The temporary file sits beside the target so the rename stays on one file system and
    // replaces it in one step. The process id keeps two processes apart: "a.txt" becomes
    // "a.txt.tmp-4242" in process 4242.
    fs::path temporary = *file;
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return {std::strerror(errno)};
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Flushing brings out a late write error, such as a full disk, while the old file is still
        // in place; the destructor would swallow it.
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return {"write error"};
        }
    }
    std::error_code ec;
    fs::rename(temporary, *file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return fromErrorCode(ec);
}

FileResult Files::appendText(std::string_view path, std::string_view content) const {
    auto file = resolve(path);
    if (!file)
        return refused(path);
    if (auto made = ensureParent(*file); !made)
        return made;
    std::ofstream out(*file, std::ios::binary | std::ios::app);
    if (!out)
        return {std::strerror(errno)};
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out)
        return {"write error"};
    return {};
}

FileResult Files::createDirectories(std::string_view path) const {
    auto dir = resolve(path);
    if (!dir)
        return refused(path);
    std::error_code ec;
    fs::create_directories(*dir, ec);
    return fromErrorCode(ec);
}

FileResult Files::remove(std::string_view path) const {
    auto file = resolve(path);
    if (!file)
        return refused(path);
    std::error_code ec;
    fs::remove(*file, ec);
    return fromErrorCode(ec);
}

bool Files::exists(std::string_view path) const {
    auto file = resolve(path);
    if (!file)
        return false;
    std::error_code ec;
    return fs::exists(*file, ec);
}

fs::path Files::platformDataFolder() {
    // SDL knows each platform's per-user folder (XDG data home on Linux, the app's files
    // folder on Android) and creates it. A relative XDG_DATA_HOME is invalid by the
    // base-directory rules, and SDL would take it relative to the working folder, so the
    // home folder's rule answers then, as it does when SDL finds no HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (!xdg || xdg[0] == '/') {
        if (char* pref = SDL_GetPrefPath(GUNSIGHT_ORG, "gunsight")) {
            // SDL's path ends in a slash, and parent_path strips just that: "/x/y/" becomes
            // "/x/y".
            fs::path folder = fs::path(pref).parent_path();
            SDL_free(pref);
            return folder;
        }
    }
    if (auto home = homeFolder()) {
        const fs::path folder = *home / ".local" / "share" / GUNSIGHT_ORG / "gunsight";
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (!ec)
            return folder;
    }
    // This folder is not created here; `writeText` and `appendText` make it along with the first
    // file.
    const fs::path fallback = fs::current_path() / ".gunsight";
    log::error("no per-user data folder; settings stay in {}", fallback.string());
    return fallback;
}

}  // namespace gs
