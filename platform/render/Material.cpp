/*
 * Maps a material's fields to their JSON names and loads materials from resource files by running
 * the same mapping over the parsed JSON.
 */
#include "platform/render/Material.h"

#include "platform/data/JsonAsset.h"
#include "platform/data/JsonFieldReader.h"

namespace gs {

void Material::fields(FieldVisitor& v) {
    v.field("color", color);
    v.field("texture", texture);
    v.field("transparent", transparent);
    v.field("flatShading", flatShading);
}

std::shared_ptr<Material> Material::load(const std::string& path) {
    return loadJsonAsset<Material>(path, "material",
                                   [](const nlohmann::json& json) -> LoadResult<Material> {
                                       Material m;
                                       // A field the reader rejects fails the whole load, so no
                                       // half-filled material is returned.
                                       if (auto err = JsonFieldReader::read(m, json))
                                           return LoadFailure{*err};
                                       return m;
                                   });
}

}  // namespace gs
