#pragma once

// Each component type declares its data fields once, in `fields(FieldVisitor&)`. The same
// declaration serves loading from scene files, remapping references inside a copied
// template, and inspection (tests, tools).

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace gs {

class GameObject;
class FieldVisitor;

// A reference field: a `Ref<T>` plus what it may point at.
struct RefField {
    RefBase& ref;
    std::string_view typeName;  // "GameObject" or a component type name
    bool (*accepts)(Object*);   // whether an object fits the field's type
};

struct EnumName {
    std::string_view name;
    int value;
};

class EnumField {
public:
    virtual ~EnumField() = default;
    virtual int get() const = 0;
    virtual void set(int v) = 0;
    virtual std::span<const EnumName> names() const = 0;
};

class ListField {
public:
    virtual ~ListField() = default;
    virtual size_t size() const = 0;
    virtual void resize(size_t n) = 0;
    virtual void visitElement(size_t i, FieldVisitor& v) = 0;
};

class StructField {
public:
    virtual ~StructField() = default;
    virtual void visitFields(FieldVisitor& v) = 0;
};

// A loaded resource (sprite, clip, material, controller…) named by its resource path. The
// kind tells the loader which resource type to make from the path.
class AssetField {
public:
    virtual ~AssetField() = default;
    virtual std::string_view kind() const = 0;
    virtual const std::string& path() const = 0;
    virtual void assign(std::string path, std::shared_ptr<void> loaded) = 0;
};

template <class T>
struct Asset {
    using element_type = T;
    static constexpr bool isAssetField = true;

    std::string path;
    std::shared_ptr<T> ptr;

    T* get() const { return ptr.get(); }
    T* operator->() const { return ptr.get(); }
    explicit operator bool() const { return ptr != nullptr; }
};

// A template (prototype object tree) named by its resource path. Templates are loaded
// once and never live in a scene; `World::instantiate` copies them.
struct Template {
    std::string path;
    Ref<GameObject> prototype;

    GameObject* get() const;
    explicit operator bool() const;
};

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
    t.fields(v);
};

// Enums visible to data declare `std::span<const EnumName> enumNames(E)` next to the enum.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { enumNames(e) } -> std::convertible_to<std::span<const EnumName>>;
};

template <class T>
concept ObjectType = std::is_base_of_v<Object, T>;

// Type name used in reference checks: component classes expose `staticTypeName`.
template <class T>
constexpr std::string_view refTypeName() {
    if constexpr (requires { T::staticTypeName; }) {
        return T::staticTypeName;
    } else {
        return "GameObject";
    }
}

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void visit(std::string_view name, bool& v) = 0;
    virtual void visit(std::string_view name, int& v) = 0;
    virtual void visit(std::string_view name, float& v) = 0;
    virtual void visit(std::string_view name, std::string& v) = 0;
    virtual void visit(std::string_view name, Vec2& v) = 0;
    virtual void visit(std::string_view name, Vec3& v) = 0;
    virtual void visit(std::string_view name, Color& v) = 0;
    virtual void visit(std::string_view name, const RefField& v) = 0;
    virtual void visit(std::string_view name, EnumField& v) = 0;
    virtual void visit(std::string_view name, ListField& v) = 0;
    virtual void visit(std::string_view name, StructField& v) = 0;
    virtual void visit(std::string_view name, AssetField& v) = 0;
    virtual void visit(std::string_view name, Template& v) = 0;

    template <class T>
    void field(std::string_view name, T& value);
};

namespace detail {

template <class E>
class EnumAdapter final : public EnumField {
public:
    explicit EnumAdapter(E& e) : value(e) {}
    int get() const override { return static_cast<int>(value); }
    void set(int v) override { value = static_cast<E>(v); }
    std::span<const EnumName> names() const override { return enumNames(value); }

private:
    E& value;
};

template <class T>
class ListAdapter final : public ListField {
public:
    explicit ListAdapter(std::vector<T>& l) : list(l) {}
    size_t size() const override { return list.size(); }
    void resize(size_t n) override { list.resize(n); }
    void visitElement(size_t i, FieldVisitor& v) override { v.field("", list[i]); }

private:
    std::vector<T>& list;
};

template <class T>
class StructAdapter final : public StructField {
public:
    explicit StructAdapter(T& s) : value(s) {}
    void visitFields(FieldVisitor& v) override { value.fields(v); }

private:
    T& value;
};

template <class T>
class AssetAdapter final : public AssetField {
public:
    explicit AssetAdapter(Asset<T>& a) : asset(a) {}
    std::string_view kind() const override { return T::assetKind; }
    const std::string& path() const override { return asset.path; }
    void assign(std::string p, std::shared_ptr<void> loaded) override {
        asset.path = std::move(p);
        asset.ptr = std::static_pointer_cast<T>(std::move(loaded));
    }

private:
    Asset<T>& asset;
};

}  // namespace detail

template <class T>
void FieldVisitor::field(std::string_view name, T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                  std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> ||
                  std::is_same_v<T, Vec3> || std::is_same_v<T, Color> ||
                  std::is_same_v<T, Template>) {
        visit(name, value);
    } else if constexpr (NamedEnum<T>) {
        detail::EnumAdapter<T> a(value);
        visit(name, static_cast<EnumField&>(a));
    } else if constexpr (requires { typename T::element_type; } && std::is_base_of_v<RefBase, T>) {
        using Target = typename T::element_type;
        RefField r{value, refTypeName<Target>(),
                   [](Object* o) { return dynamic_cast<Target*>(o) != nullptr; }};
        visit(name, r);
    } else if constexpr (requires { T::isAssetField; }) {
        detail::AssetAdapter<typename T::element_type> a(value);
        visit(name, static_cast<AssetField&>(a));
    } else if constexpr (requires(T & t) {
                             t.resize(0);
                             t[0];
                             typename T::value_type;
                         }) {
        detail::ListAdapter<typename T::value_type> a(value);
        visit(name, static_cast<ListField&>(a));
    } else {
        static_assert(HasFields<T>, "field type not supported by FieldVisitor");
        detail::StructAdapter<T> a(value);
        visit(name, static_cast<StructField&>(a));
    }
}

}  // namespace gs
