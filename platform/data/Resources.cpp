/*
 * Turns resource paths into files under one root folder and reads them. Lookups go through
 * resolve, which checks the path and extension, logs a refusal and joins the result to root(). The
 * root is worked out again on each call from the host's folder, the environment, the installed
 * folder and the build's folder, in that order. Only the search for the installed folder is
 * remembered, so a later setRoot affects the next lookup.
 */
#include "platform/data/Resources.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef GUNSIGHT_RESOURCES_DIR
#error "GUNSIGHT_RESOURCES_DIR must name the resources folder of the build"
#endif
#ifndef GUNSIGHT_INSTALLED_RESOURCES
#error "GUNSIGHT_INSTALLED_RESOURCES must name the installed resources relative to the binary"
#endif

namespace gs {

namespace {

std::filesystem::path& hostRoot() {
    static std::filesystem::path p;
    return p;
}

// An installed game keeps its resources beside its binary (bin/ and share/gunsight/ under one
// prefix), wherever that prefix is; the folder counts only when it holds the scene list.
std::optional<std::filesystem::path> findInstalledRoot() {
    // The error_code overloads report failure without throwing, so a system without /proc simply
    // has no installed root.
    std::error_code ec;
    const auto binary = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::nullopt;
    // Normalising folds any ".." in the relative part: /opt/game/bin joined with ../share/gunsight
    // becomes /opt/game/share/gunsight.
    auto folder = (binary.parent_path() / GUNSIGHT_INSTALLED_RESOURCES).lexically_normal();
    if (!std::filesystem::is_regular_file(folder / "scenes.json", ec))
        return std::nullopt;
    return folder;
}

// The search runs once, on first use, and a failed search is remembered too.
const std::optional<std::filesystem::path>& installedRoot() {
    static const std::optional<std::filesystem::path> folder = findInstalledRoot();
    return folder;
}

// Plain ASCII ranges keep the test independent of the locale, and leave no room for a dot or slash
// in the extension.
bool validExtension(std::string_view ext) {
    if (ext.empty())
        return false;
    for (char c : ext)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

std::optional<std::filesystem::path> resolve(std::string_view path, std::string_view ext) {
    if (!Resources::isValidPath(path) || !validExtension(ext)) {
        log::error("resource path refused: '{}' ({})", Resources::printable(path),
                   Resources::printable(ext));
        return std::nullopt;
    }
    // The extension is appended as text, not swapped in, so a dot in the name survives: "a.b" with
    // "json" is a.b.json.
    std::string file(path);
    file += '.';
    file += ext;
    return Resources::root() / file;
}

}  // namespace

std::filesystem::path Resources::root() {
    if (!hostRoot().empty())
        return hostRoot();
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("GUNSIGHT_RESOURCES"); env && *env)
        return env;
    if (const auto& installed = installedRoot())
        return *installed;
    return GUNSIGHT_RESOURCES_DIR;
}

void Resources::setRoot(std::filesystem::path folder) {
    hostRoot() = std::move(folder);
}

bool Resources::isValidPath(std::string_view path) {
    if (path.empty() || path.front() == '/')
        return false;
    if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
    // finds an empty part and refuses the path. Only whole parts are compared, so "a..b" passes.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool Resources::exists(std::string_view path, std::string_view ext) {
    auto file = resolve(path, ext);
    std::error_code ec;
    return file && std::filesystem::is_regular_file(*file, ec);
}

std::optional<std::string> Resources::readText(std::string_view path, std::string_view ext) {
    auto file = resolve(path, ext);
    std::error_code ec;
    if (!file || !std::filesystem::is_regular_file(*file, ec))
        return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    // Read at the size the file has, one string made once (through a string stream it grows
    // and is copied, about a millisecond for the terrain's megabyte); anything the file gained
    // since is still read after it.
    const auto size = std::filesystem::file_size(*file, ec);
    // If the size cannot be had, the string starts empty and the stream copy below reads the whole
    // file.
    std::string text(ec ? 0 : static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that shrank since it was measured gives fewer bytes, and the padding must go.
    text.resize(static_cast<size_t>(in.gcount()));
    if (in) {
        std::ostringstream rest;
        rest << in.rdbuf();
        text += std::move(rest).str();
    }
    // A file that could not be opened also ends here, since its stream failed without reaching the
    // end.
    if (!in.good() && !in.eof()) {
        log::error("resource read failed: '{}'", displayName(path, ext));
        return std::nullopt;
    }
    return text;
}

std::optional<std::filesystem::path> Resources::filePath(std::string_view path,
                                                         std::span<const std::string_view> exts) {
    for (std::string_view ext : exts) {
        auto file = resolve(path, ext);
        // A refusal ends the search at once, while a missing file moves on to the next extension.
        if (!file)
            return std::nullopt;
        std::error_code ec;
        if (std::filesystem::is_regular_file(*file, ec))
            return file;
    }
    return std::nullopt;
}

// Paths in log lines come from data; control characters would break the one-line format.
std::string Resources::printable(std::string_view path) {
    std::string out;
    // The cast matters where char is signed: bytes of 0x80 and above would be negative and turn
    // into '?', spoiling UTF-8 names.
    for (char c : path)
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return out;
}

std::string Resources::displayName(std::string_view path, std::string_view ext) {
    std::string out = "resources/";
    out += printable(path);
    out += '.';
    out += printable(ext);
    return out;
}

}  // namespace gs
