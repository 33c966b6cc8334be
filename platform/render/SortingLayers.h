#pragma once

// The named sorting layers in drawing order. Renderers and canvases name their layer; a
// higher layer draws over a lower one whatever their sorting orders. The list comes from
// resources/settings/sortingLayers.json ({"layers": ["Default", ...]}); without that file
// there is one layer, "Default".

#include <string>
#include <string_view>
#include <vector>

namespace gs {

class SortingLayers {
public:
    static const std::vector<std::string>& names();
    // A layer's place in the drawing order. A name that is no layer counts as "Default"
    // (one warning per name), so a typo in data draws the object instead of losing it; the
    // empty name is "Default".
    static int index(std::string_view name);
    // Replaces the list; tests and tools use it, the game reads the settings file.
    static void setNames(std::vector<std::string> names);
    // Drops the list so the next use reads the settings file again.
    static void reset();
};

}  // namespace gs
