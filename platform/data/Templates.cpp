/*
 * Loads a template file and remembers its prototype by path. A request passes the cache, the loop
 * check, the read and the shape checks before the world takes the prototype, and only a template
 * that gets through them all is cached. The world owns the prototype; the cache holds just a
 * reference to it.
 */
#include "platform/data/Templates.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneLoader.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace gs {

namespace {

std::map<std::string, Template, std::less<>>& cache() {
    static std::map<std::string, Template, std::less<>> c;
    return c;
}

// The templates being loaded, outermost first: a path already here is a loop.
std::vector<std::string>& loading() {
    static std::vector<std::string> stack;
    return stack;
}

// Keeps a path on the loading list for one tryLoad call and takes it off on every return, failures
// included. A copy would pop a second entry, so copying is deleted.
struct LoadingGuard {
    explicit LoadingGuard(std::string_view path) { loading().emplace_back(path); }
    ~LoadingGuard() { loading().pop_back(); }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;
};

}  // namespace

Template Templates::load(std::string_view path) {
    auto loaded = tryLoad(path);
    // A failure is not cached, so each later call tries the file again and logs again.
    if (!loaded) {
        log::error("template load failed: {}", loaded.error());
        return Template{std::string(path), {}};
    }
    return loaded.value();
}

LoadResult<Template> Templates::tryLoad(std::string_view path) {
    // A prototype goes with the world that kept it; a later world loads the file again.
    if (auto hit = cache().find(path); hit != cache().end() && hit->second)
        return hit->second;

    std::string fileName = Resources::displayName(path, "json");
    // If A names B and B names A, the second request for A finds A and B on the list and reports
    // "A -> B -> A".
    if (std::find(loading().begin(), loading().end(), path) != loading().end()) {
        std::string chain;
        for (const std::string& p : loading())
            chain += p + " -> ";
        return LoadFailure{fileName + ": templates name each other in a loop: " + chain +
                           std::string(path)};
    }
    World* world = findService<World>();
    if (!world)
        return LoadFailure{fileName + ": no world to keep the template in"};

    // Must come after the loop check, or the path would find itself on the list and every load
    // would be refused.
    LoadingGuard guard(path);
    auto file = SceneLoader::read(path);
    if (!file)
        return LoadFailure{file.error()};
    if (file->roots.size() != 1)
        return LoadFailure{fileName + ": a template has one root object, this file has " +
                           std::to_string(file->roots.size())};
    if (!file->keptRoots.empty())
        return LoadFailure{fileName + ": object '" + file->keptRoots.front()->name() +
                           "': keepAcrossScenes has no effect in a template"};

    GameObject& prototype = world->adoptTemplate(std::move(file->roots.front()));
    Template t{std::string(path), Ref<GameObject>(&prototype)};
    // A stale entry from an earlier world may still sit under this path; a plain insert would
    // leave it in place.
    cache().insert_or_assign(std::string(path), t);
    return t;
}

void Templates::clearCache() {
    cache().clear();
}

}  // namespace gs
