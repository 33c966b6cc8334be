#pragma once

// The 32 collision layers: their names and which pairs of layers touch. Both come from
// "settings/layers.json" in the resources folder, read on first use; game code looks layers
// up by name at the moment of use.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace gs {

// A set of layers, one bit per layer index.
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;

class Layers {
public:
    static constexpr int kCount = 32;

    // Layer index of a name, or -1 when no layer has that name.
    static int nameToLayer(std::string_view name);
    // The name of a layer; empty for an unnamed layer or an index out of range.
    static const std::string& layerToName(int layer);
    // The mask of the named layers; an unknown name adds nothing (and is logged once).
    static LayerMask mask(std::initializer_list<std::string_view> names);
    // Whether bodies on the two layers touch each other.
    static bool collides(int a, int b);
    // The layers that bodies on `layer` touch.
    static LayerMask collisionMask(int layer);

    // Reads a layer file in place of the current table. A missing or malformed file leaves
    // the safe default (the combat layers, each touching every other) and returns false.
    static bool load(const std::filesystem::path& file);
    // The project's layer file under the resources folder.
    static std::filesystem::path settingsFile();
};

}  // namespace gs
