/*
 * Turns a scene name into a queued scene change. The name is checked against a list cached from
 * resources/scenes.json, the scene file is read into detached objects straight away, and only a
 * finished set is handed to the world as a pending request. A failure on the way returns false
 * before that request is made, so the active scene is left as it was.
 */
#include "platform/data/SceneManager.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneLoader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace gs {

namespace {

struct BuildList {
    bool read = false;
    std::filesystem::path root;
    std::vector<std::string> names;
};

BuildList& list() {
    static BuildList l;
    return l;
}

std::vector<std::string> readBuildList() {
    auto text = Resources::readText("scenes", "json");
    if (!text) {
        log::error("scene list failed: resources/scenes.json: file not found");
        return {};
    }
    // With exceptions off, broken JSON gives a discarded value, which is not an array, so it fails
    // the same check as a wrong shape. An empty array passes.
    nlohmann::json names = nlohmann::json::parse(*text, nullptr, false);
    bool valid = names.is_array() && std::all_of(names.begin(), names.end(), [](const auto& n) {
                     return n.is_string() && Resources::isValidPath(n.template get<std::string>());
                 });
    if (!valid) {
        log::error("scene list failed: resources/scenes.json: expected a list of scene names");
        return {};
    }
    return names.get<std::vector<std::string>>();
}

}  // namespace

const std::vector<std::string>& SceneManager::buildList() {
    BuildList& l = list();
    std::filesystem::path root = Resources::root();
    // A failed read is cached too: the empty list stays, and its error is not logged again, until
    // the resources root differs.
    if (!l.read || l.root != root) {
        l.names = readBuildList();
        l.root = std::move(root);
        l.read = true;
    }
    return l.names;
}

bool SceneManager::inBuildList(std::string_view name) {
    const auto& names = buildList();
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool SceneManager::loadScene(std::string_view name) {
    if (!inBuildList(name)) {
        log::error("scene load refused: '{}' is not in the build list", Resources::printable(name));
        return false;
    }
    auto loaded = SceneLoader::read("scenes/" + std::string(name));
    if (!loaded) {
        log::error("scene load failed: {}", loaded.error());
        service<World>().failedSceneLoads.emplace_back(name);
        return false;
    }
    // Held in a shared pointer because a request's build function must be copyable.
    auto file = std::make_shared<ObjectFile>(std::move(*loaded));
    // The function gives the objects in the shared file away when it runs, so one request is good
    // for one call.
    service<World>().requestSceneLoad(
        std::string(name), [file](World& w) { SceneLoader::addTo(w, std::move(*file)); });
    return true;
}

bool SceneManager::reloadActiveScene() {
    return loadScene(activeSceneName());
}

const std::string& SceneManager::activeSceneName() {
    return service<World>().activeScene().name();
}

Event<const std::string&>& SceneManager::sceneLoaded() {
    return service<World>().sceneLoaded;
}

}  // namespace gs
