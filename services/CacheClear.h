#pragma once

// Maintenance: clear the configuration cache, erase every stored setting, or drop the level
// cache left by older builds. Each confirms itself with an information line, written only once
// the work has really been done (a failure has its own error line instead).

namespace gs {

class CacheClear {
public:
    CacheClear() = delete;

    static void ClearCachesLevelData();
    static void ClearPref();
    // Leaves the level number alone.
    static void ClearLevelPref();
};

}  // namespace gs
