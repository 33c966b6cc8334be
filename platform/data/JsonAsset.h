#pragma once

// Loading of the resources that are JSON files (meshes, materials, clips, controllers): read,
// parse, build, and one log line "<kind> load failed: <file>: <why>" when any step fails.

#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "platform/data/LoadResult.h"
#include "platform/data/Resources.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace gs {

// The parse-and-build steps of `loadJsonAsset`, for a file's text already read.
template <class T, class Build>
std::shared_ptr<T> parseJsonAsset(const std::string& text, const std::string& path,
                                  std::string_view kind, Build build) {
    const std::string file = Resources::displayName(path, "json");
    if (jsonTooDeep(text)) {
        log::error("{} load failed: {}: {}", kind, file, jsonTooDeepReason());
        return nullptr;
    }
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        log::error("{} load failed: {}: not JSON", kind, file);
        return nullptr;
    }
    LoadResult<T> built = build(json);
    if (!built) {
        log::error("{} load failed: {}: {}", kind, file, built.error());
        return nullptr;
    }
    return std::make_shared<T>(std::move(built.value()));
}

// `build` turns the parsed file into a LoadResult<T>. A missing file gives null without a line
// here: Resources already said so.
template <class T, class Build>
std::shared_ptr<T> loadJsonAsset(const std::string& path, std::string_view kind, Build build) {
    auto text = Resources::readText(path, "json");
    if (!text)
        return nullptr;
    return parseJsonAsset<T>(*text, path, kind, build);
}

}  // namespace gs
