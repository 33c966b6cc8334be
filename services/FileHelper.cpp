/*
 * Reads, writes and deletes whole texts through the device's file store, and supplies the steps
 * that the header's JSON templates chain together. Those templates pass a text from readOrFail or
 * resourceText to parse, catch what is thrown and hand the reason to a report function. No state
 * is kept: the store is fetched from the device on each use.
 */
#include "services/FileHelper.h"

#include "platform/core/Context.h"
#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/device/Device.h"
#include "services/PathHelper.h"

#include <stdexcept>

namespace gs {

namespace {

Files& files() {
    return service<Device>().files();
}

bool deleteIfPresent(std::string_view path) {
    // A file that is already absent counts as deleted.
    if (!files().exists(path))
        return true;
    if (FileResult removed = files().remove(path); !removed) {
        log::error("FileDelete:{}    {}", removed.error, path);
        return false;
    }
    return true;
}

}  // namespace

bool FileHelper::exists(std::string_view path) {
    return files().exists(path);
}

std::string FileHelper::readOrFail(std::string_view path) {
    TextResult read = files().readText(path);
    // No text with an empty error means a missing file, so a reason is supplied for the log.
    if (!read.text)
        throw std::runtime_error(read.error.empty() ? "the file is gone" : read.error);
    return std::move(*read.text);
}

nlohmann::json FileHelper::parse(std::string_view text) {
    // Checked before parsing, so a text nested too deeply is refused before a tree is built from
    // it.
    if (jsonTooDeep(text))
        throw std::runtime_error(jsonTooDeepReason());
    return nlohmann::json::parse(text);
}

std::optional<std::string> FileHelper::readAllText(std::string_view filePath) {
    TextResult read = files().readText(filePath);
    // A missing file leaves the error empty and stays out of the log.
    if (!read.text && !read.error.empty())
        log::error("FileRead:{}    {}", read.error, filePath);
    return read.text;
}

void FileHelper::WriteAllText(std::string_view filePath, std::string_view content) {
    if (FileResult written = files().writeText(filePath, content); !written)
        log::error("FileWrite:{}    {}   {}", written.error, filePath, content);
}

std::optional<std::string> FileHelper::resourceText(std::string_view path) {
    if (std::optional<std::string> text = Resources::readText(path, "json"))
        return text;
    // Tried second, so a .json resource wins over a .txt one of the same path.
    return Resources::readText(path, "txt");
}

void FileHelper::reportCacheFailure(std::string_view path, std::string_view what) {
    log::error("GetDataFromCaches Exception:{}    {}", path, what);
}

void FileHelper::reportResourceFailure(std::string_view path, std::string_view what) {
    log::error("GetDataFromResource Exception:{}    {}", Resources::printable(path), what);
}

bool FileHelper::DeleteRemoteConfigCacheFile() {
    // Both deletions run before the results are combined; a failure of the first must not skip the
    // second.
    bool remote = deleteIfPresent(PathHelper::CACHE_REMOTE_CONFIG_FILE);
    bool weapon = deleteIfPresent(PathHelper::CACHE_WEAPON_REMOTE_CONFIG_FILE);
    return remote && weapon;
}

}  // namespace gs
