#pragma once

// Where the game's cache files live. The paths are inside the data folder, in the form the
// device's file access takes them, so nothing can point a cache operation outside that folder.

#include <filesystem>
#include <string_view>

namespace gs {

class PathHelper {
public:
    PathHelper() = delete;

    static constexpr std::string_view CACHE_DATA_DIRECTORY = "data";
    static constexpr std::string_view CACHE_REMOTE_CONFIG_FILE = "data/remote.data";
    // Left by older builds; only ever deleted together with the configuration cache.
    static constexpr std::string_view CACHE_WEAPON_REMOTE_CONFIG_FILE = "data/weapon_remote.data";

    // The data folder of the installed device.
    static const std::filesystem::path& CACHE_ROOT_DIRECTORY();
};

}  // namespace gs
