/*
 * Turns a kind and a path into a shared asset, calling the kind's loader on the first request and
 * answering later ones from a cache. Both live in one process-wide registry. tryLoad reports a
 * failure in its result, while load logs it and returns null.
 */
#include "platform/data/Assets.h"

#include "platform/core/Log.h"
#include "platform/data/Resources.h"

#include <fmt/format.h>

#include <map>
#include <utility>

namespace gs {

namespace {

struct Registry {
    std::map<std::string, Assets::Loader, std::less<>> loaders;
    // Keyed by kind, then path. The type is erased, so a loader must produce the type that its
    // kind's users cast to.
    std::map<std::pair<std::string, std::string>, std::shared_ptr<void>, std::less<>> cache;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void Assets::registerKind(std::string kind, Loader loader) {
    Registry& r = registry();
    std::erase_if(r.cache, [&](const auto& entry) { return entry.first.first == kind; });
    r.loaders[std::move(kind)] = std::move(loader);
}

bool Assets::hasKind(std::string_view kind) {
    return registry().loaders.contains(kind);
}

LoadResult<std::shared_ptr<void>> Assets::tryLoad(std::string_view kind, std::string_view path) {
    Registry& r = registry();
    auto loader = r.loaders.find(kind);
    if (loader == r.loaders.end())
        return LoadFailure{fmt::format("no loader for asset kind '{}'", kind)};
    if (!Resources::isValidPath(path))
        return LoadFailure{fmt::format("'{}' is not a resource path", Resources::printable(path))};
    std::pair<std::string, std::string> key{kind, path};
    if (auto hit = r.cache.find(key); hit != r.cache.end())
        return hit->second;
    // A failed load is not cached, so the next request calls the loader again.
    std::shared_ptr<void> made = loader->second(key.second);
    if (!made)
        return LoadFailure{fmt::format("cannot load {} '{}'", key.first, key.second)};
    r.cache.emplace(std::move(key), made);
    return made;
}

std::shared_ptr<void> Assets::load(std::string_view kind, std::string_view path) {
    auto loaded = tryLoad(kind, path);
    if (!loaded) {
        log::error("asset load failed: {}", loaded.error());
        return nullptr;
    }
    return std::move(loaded.value());
}

// Assets still held elsewhere live on, but the next load makes a separate instance.
void Assets::clearCache() {
    registry().cache.clear();
}

void Assets::clearKinds() {
    registry().cache.clear();
    registry().loaders.clear();
}

}  // namespace gs
