#pragma once

#include "platform/core/Fields.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string>
#include <string_view>

namespace gs {

// How a surface looks: a colour, an optional texture, and whether it is blended (drawn in
// the sorted pass) and lit with flat or smooth normals. A material resource is
// resources/<path>.json holding these fields by name.
class Material {
public:
    static constexpr std::string_view assetKind = "material";

    Material() = default;

    // The material of resources/<path>.json, or null (the failure is logged here, naming
    // the file and field, since the asset loader's caller only learns that it failed).
    static std::shared_ptr<Material> load(const std::string& path);

    void fields(FieldVisitor& v);

    Color color = Color::white();
    Asset<Texture> texture;
    bool transparent = false;
    bool flatShading = true;
};

}  // namespace gs
