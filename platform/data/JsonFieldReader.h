#pragma once

// Sets declared fields from JSON values by field name: numbers, booleans, strings, [x, y],
// [x, y, z] and [r, g, b(, a)] arrays, enums by name, lists, structs as objects, references as
// {"ref": id} or {"ref": id, "component": "TypeName"}, assets as resource paths and templates
// as {"template": path}. Fields the data leaves out keep their defaults; a key that names no
// field is an error, as is a value of the wrong type.

#include "platform/core/Fields.h"
#include "platform/data/LoadResult.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

// What a reader resolves outside the values themselves. Without a file there are no ids.
class JsonReadContext {
public:
    virtual ~JsonReadContext() = default;
    virtual GameObject* objectById(const nlohmann::json& id) const;
    virtual LoadResult<Template> loadTemplate(std::string_view path) const;
    virtual LoadResult<std::shared_ptr<void>> loadAsset(std::string_view kind,
                                                        std::string_view path) const;
};

class JsonFieldReader final : public FieldVisitor {
public:
    // Reads `values` (a JSON object) into `target`; the error text starts with the field,
    // "field 'speed': expected a number". Reading stops at the first error.
    template <HasFields T>
    static std::optional<std::string> read(T& target, const nlohmann::json& values,
                                           const JsonReadContext& context = JsonReadContext{}) {
        if (!values.is_object())
            return "fields: expected an object";
        JsonFieldReader reader(values, Mode::Object, "", context);
        target.fields(reader);
        reader.finish();
        return reader.err;
    }

    void visit(std::string_view name, bool& v) override;
    void visit(std::string_view name, int& v) override;
    void visit(std::string_view name, float& v) override;
    void visit(std::string_view name, std::string& v) override;
    void visit(std::string_view name, Vec2& v) override;
    void visit(std::string_view name, Vec3& v) override;
    void visit(std::string_view name, Color& v) override;
    void visit(std::string_view name, const RefField& v) override;
    void visit(std::string_view name, EnumField& v) override;
    void visit(std::string_view name, ListField& v) override;
    void visit(std::string_view name, StructField& v) override;
    void visit(std::string_view name, AssetField& v) override;
    void visit(std::string_view name, Template& v) override;

private:
    // An object of values by field name, or the single value of a list element.
    enum class Mode { Object, Element };

    JsonFieldReader(const nlohmann::json& data, Mode mode, std::string path,
                    const JsonReadContext& context);

    const nlohmann::json* value(std::string_view name);
    std::string where(std::string_view name) const;
    void fail(std::string_view name, std::string_view what);
    void finish();

    const nlohmann::json& data;
    Mode mode;
    std::string path;
    const JsonReadContext& context;
    std::vector<std::string> seen;
    std::optional<std::string> err;
};

}  // namespace gs
