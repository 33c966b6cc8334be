/*
 * Holds one table of layer names and collision bits and answers lookups by name or index from it.
 * The first lookup that needs the table loads the settings file; a later load replaces the table
 * as a whole. parse gives up at the first problem it finds, and load then installs the default
 * table, so a half-read file never takes effect. There is no locking around the table.
 */
#include "platform/physics/Layers.h"

#include "platform/core/Log.h"
#include "platform/data/Resources.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace gs {

namespace {

struct Table {
    std::array<std::string, Layers::kCount> names;
    // Bit b of touches[a] says that layers a and b touch. The bits start at zero, so in a parsed
    // file a pair that is not listed does not touch.
    std::array<LayerMask, Layers::kCount> touches{};
};

// The layers the combat code and its templates name; kept at the indices the project's
// layer file gives them, so scene data written against that file still lands on them.
constexpr std::array<std::string_view, 10> kDefaultNames = {
    "Default",  "UI",           "Player",      "Enemy",        "RaycastEnemy",
    "EnemyHit", "EnemyMissile", "EnemyBullet", "PlayerBullet", "Ground"};

Table defaultTable() {
    Table t;
    // The remaining 22 layers keep empty names and count as unnamed.
    for (size_t i = 0; i < kDefaultNames.size(); ++i)
        t.names[i] = kDefaultNames[i];
    t.touches.fill(kAllLayers);
    return t;
}

bool validIndex(int layer) {
    return layer >= 0 && layer < Layers::kCount;
}

int indexOf(const Table& t, std::string_view name) {
    // Unnamed layers are stored as empty strings, so without this an empty name would find the
    // first of them.
    if (name.empty())
        return -1;
    for (int i = 0; i < Layers::kCount; ++i)
        if (t.names[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

// The file's problem in words, or the table it describes.
struct Parsed {
    std::optional<Table> table;
    std::string problem;
};

Parsed parse(const std::string& text) {
    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded())
        return {std::nullopt, "not valid JSON"};
    if (!j.is_object())
        return {std::nullopt, "the top level is not an object"};
    auto names = j.find("layers");
    if (names == j.end() || !names->is_array() || names->empty() ||
        names->size() > static_cast<size_t>(Layers::kCount))
        return {std::nullopt, "\"layers\" must list 1 to 32 names"};
    Table t;
    std::set<std::string> seen;
    for (size_t i = 0; i < names->size(); ++i) {
        const auto& n = (*names)[i];
        if (!n.is_string())
            return {std::nullopt, "layer " + std::to_string(i) + " is not a name"};
        const auto& s = n.get_ref<const std::string&>();
        // An empty string marks an unnamed layer and may occur more than once.
        if (!s.empty() && !seen.insert(s).second)
            return {std::nullopt, "layer name \"" + s + "\" appears twice"};
        t.names[i] = s;
    }
    auto pairs = j.find("collisions");
    if (pairs == j.end() || !pairs->is_object())
        return {std::nullopt, "\"collisions\" must map layer names to lists of layer names"};
    for (auto it = pairs->begin(); it != pairs->end(); ++it) {
        // Keys are resolved against the names read above, which is why the names must be filled
        // first.
        int a = indexOf(t, it.key());
        if (a < 0)
            return {std::nullopt, "\"collisions\" names the unknown layer \"" + it.key() + "\""};
        if (!it.value().is_array())
            return {std::nullopt, "\"collisions\" of \"" + it.key() + "\" is not a list"};
        for (const auto& other : it.value()) {
            int b = other.is_string() ? indexOf(t, other.get_ref<const std::string&>()) : -1;
            if (b < 0)
                return {std::nullopt, "\"collisions\" of \"" + it.key() +
                                          "\" names an unknown layer " + other.dump()};
            // Each pair is written in both directions, so the file needs to list it on one side
            // only. If layer 1 lists layer 3, touches[1] gains the value 8 and touches[3] the
            // value 2.
            t.touches[static_cast<size_t>(a)] |= LayerMask{1} << b;
            t.touches[static_cast<size_t>(b)] |= LayerMask{1} << a;
        }
    }
    return {std::move(t), {}};
}

// A static inside a function is created on first use, so lookups work whatever the initialization
// order of other globals.
std::optional<Table>& loaded() {
    static std::optional<Table> t;
    return t;
}

const Table& table() {
    // load stores a table whether it succeeds or fails, so the optional is filled when it is
    // dereferenced below.
    if (!loaded())
        Layers::load(Layers::settingsFile());
    return *loaded();
}

}  // namespace

std::filesystem::path Layers::settingsFile() {
    return Resources::root() / "settings" / "layers.json";
}

bool Layers::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    Parsed p;
    if (!in) {
        p.problem = "it cannot be read";
    } else {
        std::stringstream text;
        text << in.rdbuf();
        p = parse(text.str());
    }
    if (!p.table) {
        log::error("layer settings '{}' are unusable ({}); every layer touches every other",
                   file.string(), p.problem);
        // This also discards a table that an earlier call loaded successfully.
        loaded() = defaultTable();
        return false;
    }
    loaded() = std::move(p.table);
    return true;
}

int Layers::nameToLayer(std::string_view name) {
    return indexOf(table(), name);
}

const std::string& Layers::layerToName(int layer) {
    // The function returns a reference, so the empty result needs storage that outlives the call.
    static const std::string none;
    // The reference points into the current table; a caller that needs the name beyond the next
    // load must copy it.
    return validIndex(layer) ? table().names[static_cast<size_t>(layer)] : none;
}

LayerMask Layers::mask(std::initializer_list<std::string_view> names) {
    LayerMask m = 0;
    for (std::string_view n : names) {
        int layer = nameToLayer(n);
        if (layer >= 0) {
            m |= LayerMask{1} << layer;
            continue;
        }
        // A query runs every frame; one line per misspelt name is enough to find it.
        static std::set<std::string, std::less<>> reported;
        if (reported.insert(std::string(n)).second)
            log::error("unknown layer name '{}'", n);
    }
    return m;
}

bool Layers::collides(int a, int b) {
    if (!validIndex(a) || !validIndex(b))
        return false;
    // The index check above also keeps the shift below 32, past which it would be undefined. With
    // touches 10 (binary 1010), layers 1 and 3 give true and layer 2 gives false.
    return (table().touches[static_cast<size_t>(a)] >> b) & 1u;
}

LayerMask Layers::collisionMask(int layer) {
    return validIndex(layer) ? table().touches[static_cast<size_t>(layer)] : 0;
}

}  // namespace gs
