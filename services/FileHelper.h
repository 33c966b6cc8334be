#pragma once

// Whole-text files in the data folder and JSON records read from them or from the game's
// resources. Paths are relative to the data folder; one that would leave it is refused like a
// file that cannot be read. Nothing here throws at the caller: failures are logged with a fixed
// text and come back as none.
//
// A record type T reads itself with `static T fromJson(const nlohmann::json&)`, which throws
// (nlohmann's or std::invalid_argument) when the JSON does not make a T.

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace gs {

template <class T>
concept JsonRecord = requires(const nlohmann::json& j) {
    { T::fromJson(j) } -> std::same_as<T>;
};

class FileHelper {
public:
    FileHelper() = delete;

    // None when the file does not exist (or cannot be read, which is logged).
    static std::optional<std::string> readAllText(std::string_view filePath);
    // Creates missing folders; a failure is logged, never raised.
    static void WriteAllText(std::string_view filePath, std::string_view content);

    // The resource at `path` (without extension, a .json or .txt file); none without a log when
    // there is no such resource, none with a log when it is not a T.
    template <JsonRecord T>
    static std::optional<T> GetJsonDataFromResource(std::string_view path) {
        std::optional<std::string> text = resourceText(path);
        if (!text)
            return std::nullopt;
        try {
            return T::fromJson(parse(*text));
        } catch (const std::exception& e) {
            reportResourceFailure(path, e.what());
            return std::nullopt;
        }
    }

    // The file at `path` in the data folder; none without a log when it does not exist.
    template <JsonRecord T>
    static std::optional<T> GetJsonDataFromCaches(std::string_view path) {
        if (!exists(path))
            return std::nullopt;
        try {
            return T::fromJson(parse(readOrFail(path)));
        } catch (const std::exception& e) {
            reportCacheFailure(path, e.what());
            return std::nullopt;
        }
    }

    // Deletes the configuration cache files that exist; false (logged) when one of them could
    // not be deleted.
    static bool DeleteRemoteConfigCacheFile();

private:
    static bool exists(std::string_view path);
    // The text, or throws with the reason it could not be read.
    static std::string readOrFail(std::string_view path);
    static std::optional<std::string> resourceText(std::string_view path);
    // Throws, as the parser does, for text nested too deeply to be walked safely.
    static nlohmann::json parse(std::string_view text);
    static void reportCacheFailure(std::string_view path, std::string_view what);
    static void reportResourceFailure(std::string_view path, std::string_view what);
};

}  // namespace gs
