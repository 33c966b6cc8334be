#pragma once

// Writes declared fields as the JSON values JsonFieldReader reads: one declaration serves
// loading and inspection, and a written component reads back to the same values.

#include "platform/core/Fields.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace gs {

class JsonFieldWriter final : public FieldVisitor {
public:
    // How a set reference is written. Scene files write {"ref": id}; without a writer a
    // reference shows as {"object": name} (and {"component": type}), for inspection only.
    using RefWriter = std::function<nlohmann::json(const Object& target)>;

    template <HasFields T>
    static nlohmann::json write(T& source, const RefWriter& refs = {}) {
        JsonFieldWriter w(refs, false);
        source.fields(w);
        return std::move(w.out);
    }

    // The shortest decimal that reads back as the same float, so written files stay readable.
    static nlohmann::json number(float f);
    static nlohmann::json array(Vec3 v);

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
    JsonFieldWriter(const RefWriter& refs, bool element);
    void put(std::string_view name, nlohmann::json value);

    const RefWriter& refs;
    bool element;  // writing the one value of a list element
    nlohmann::json out;
};

}  // namespace gs
