#pragma once

// What every harness sets up once: a quiet log (lines are still formatted, so a bad format
// argument is found, but nothing is printed), a scratch data folder in memory where there is
// one, and a device on it.

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace gs::fuzz {

inline void quietLog() {
    for (log::Source source : {log::Source::Engine, log::Source::Game})
        log::logger(source).sinks().clear();
}

// A fresh folder, removed when the harness exits.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "gunsight-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// A quiet log and a device on the scratch folder.
// A running engine with a device on a scratch data folder, for the whole fuzzing process. Never
// destroyed: at exit the engine's statics (the object handle table) may already be gone, and the
// process ends right after.
inline Engine& startEngine() {
    quietLog();
    Device::Options options;
    options.dataFolder = scratchFolder() / "data";
    static Engine* engine =
        new Engine(Engine::Config{.device = std::make_unique<Device>(std::move(options))});
    return *engine;
}

inline std::string_view textOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace gs::fuzz
