#pragma once

// Typed resources (sprites, clips, materials, animator controllers…) made from a resource path
// by the loader registered for their kind. The facilities that own a kind register its loader
// at start-up; `Asset<T>` fields in scene files are filled from here. Loaded assets are shared:
// one per kind and path.

#include "platform/core/Fields.h"
#include "platform/data/LoadResult.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gs {

class Assets {
public:
    // Makes the asset of `path`, or returns null when it cannot (without logging: the caller
    // writes the one line that names the file that wanted it).
    using Loader = std::function<std::shared_ptr<void>(const std::string& path)>;

    // Replacing a kind's loader drops what the previous one loaded.
    static void registerKind(std::string kind, Loader loader);
    static bool hasKind(std::string_view kind);

    static LoadResult<std::shared_ptr<void>> tryLoad(std::string_view kind, std::string_view path);
    // Logs a failure and returns null.
    static std::shared_ptr<void> load(std::string_view kind, std::string_view path);

    template <class T>
    static Asset<T> load(std::string_view path) {
        Asset<T> a;
        a.path = std::string(path);
        a.ptr = std::static_pointer_cast<T>(load(T::assetKind, path));
        return a;
    }

    static void clearCache();
    static void clearKinds();
};

}  // namespace gs
