#include "platform/render/Material.h"

#include "platform/core/Log.h"
#include "platform/data/JsonFieldReader.h"
#include "platform/data/Resources.h"

namespace gs {

void Material::fields(FieldVisitor& v) {
    v.field("color", color);
    v.field("texture", texture);
    v.field("transparent", transparent);
    v.field("flatShading", flatShading);
}

std::shared_ptr<Material> Material::load(const std::string& path) {
    auto text = Resources::readText(path, "json");
    if (!text)
        return nullptr;
    const std::string file = Resources::displayName(path, "json");
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded()) {
        log::error("material load failed: {}: not JSON", file);
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    if (auto err = JsonFieldReader::read(*m, json)) {
        log::error("material load failed: {}: {}", file, *err);
        return nullptr;
    }
    return m;
}

}  // namespace gs
