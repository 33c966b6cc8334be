#pragma once

// Templates are prototype object trees loaded from resources/<path>.json ("EnemyPlane/
// FlyEnemyBULLET"), one per path, kept by the world out of every scene; `World::instantiate`
// copies them. A template file has exactly one root object. Writing a field of a prototype
// changes the copies made after it.

#include "platform/core/Fields.h"
#include "platform/data/LoadResult.h"

#include <string_view>

namespace gs {

class Templates {
public:
    // The loaded template, or one with its path and no prototype after one error line
    // ("template load failed: …").
    static Template load(std::string_view path);
    // Without the log line: the failure names every file on the way, so the file that asked
    // for the template can report it in its own line. Templates that name each other in a
    // loop are refused.
    static LoadResult<Template> tryLoad(std::string_view path);

    // Forgets the loaded templates; the next load reads the files again.
    static void clearCache();
};

}  // namespace gs
