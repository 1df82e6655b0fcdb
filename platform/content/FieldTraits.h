#pragma once
#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/Preprocessor.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/GameObject.h"

namespace wy {

class Scene;
class Template;
class TypeInfo;

// What a field reader reports when it refuses a value.
struct FieldError {
    std::string pointer;  // inside the value: "/2" for a list's third element
    std::string message;
};

// Answers reference questions from content alone, when there is no scene to look in.
class ReferenceCheck {
public:
    virtual ~ReferenceCheck() = default;
    // `accepts` is null for an object or transform reference, else the wanted component type's test.
    virtual bool Reference(std::string_view path, bool (*accepts)(const TypeInfo&), std::string_view wanted,
                           std::string* error) const = 0;
    virtual bool TemplateExists(std::string_view path, std::string* error) const = 0;
};

// Where references are looked up: "/Root/Child" in the scene, "Child" from the root of the template
// the value was written in. With `check` set nothing is looked up in a scene: the check answers.
struct ResolveContext {
    Scene* scene = nullptr;
    Transform* root = nullptr;
    const ReferenceCheck* check = nullptr;

    ResolveContext() = default;
    ResolveContext(Scene* scene, Transform* root = nullptr) : scene(scene), root(root) {}
    // For a live component: its scene, and relative paths start at the root of its object tree.
    static ResolveContext For(const Component& component);

    // The object a path names, or null with the reason.
    GameObject* FindObject(std::string_view path, std::string* error) const;
};

// The name of a file under the content root that a component loads itself (a sound, a mesh...).
struct AssetName {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const AssetName&) const = default;
};

// A template file named by its content path ("items/brick"), loaded the first time it is asked for.
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    explicit operator bool() const { return !path_.empty(); }
    // Null when empty or when the file fails to load (the errors are logged). Main thread only.
    std::shared_ptr<const Template> Get() const;

    friend bool operator==(const TemplateRef& a, const TemplateRef& b) { return a.path_ == b.path_; }

private:
    std::string path_;
    mutable std::shared_ptr<const Template> loaded_;
};

// The names of an enum's values, declared with WY_ENUM next to the enum.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, long long>> values;
};

// How a field type reads from and writes to JSON. Specialise it for a new field type with:
//   static std::string Kind();   the type as messages and the console show it
//   static bool Read(const nlohmann::json&, T& out, const ResolveContext&, FieldError&);
//   static nlohmann::json Write(const T&);
// Read leaves `out` alone when it refuses a value. Field types must be default-constructible.
template <class T>
struct FieldTraits {
    static_assert(!std::is_same_v<T, T>, "this field type has no wy::FieldTraits specialisation");
};

namespace content {

std::string Describe(const nlohmann::json& value);  // the value as written, shortened
bool Fail(FieldError& error, std::string message);  // sets the message, returns false
bool ReadNumbers(const nlohmann::json& j, float* out, size_t minCount, size_t maxCount, size_t& count,
                 FieldError& error);
// {"ref": path}, a bare path text, or null (an empty reference, `path` left empty).
bool ReadReferencePath(const nlohmann::json& j, std::string& path, bool& isNull, FieldError& error);
// {"childrenOf": "Path"} in place of a list of references: one reference per child of that object, in
// order. Checking content alone only checks the object; children must have distinct names.
bool ChildReferences(const nlohmann::json& j, const ResolveContext& context,
                     std::vector<nlohmann::json>& refs, FieldError& error);
// Looks the reference up (or asks the check); `found` stays null for null and when only checking.
bool ResolveReference(const nlohmann::json& j, const ResolveContext& context,
                      bool (*accepts)(const TypeInfo&), std::string_view wanted, GameObject*& found,
                      FieldError& error);
nlohmann::json PathOf(const GameObject* object);  // "/Root/Child", or null
std::string ComponentTypeName(const std::type_info& type);
bool ReadEnum(const nlohmann::json& j, const EnumInfo& info, long long& out, FieldError& error);
nlohmann::json WriteEnum(const EnumInfo& info, long long value);

// True when components of `info`'s type are also T (the type itself or one derived from it).
template <class T>
bool Accepts(const TypeInfo& info);

}  // namespace content

#define WY_FIELD_TRAITS_DECLARE(Type, KindName)                                             \
    template <>                                                                             \
    struct FieldTraits<Type> {                                                              \
        static std::string Kind() { return KindName; }                                      \
        static bool Read(const nlohmann::json& j, Type& out, const ResolveContext& context, \
                         FieldError& error);                                                \
        static nlohmann::json Write(const Type& value);                                     \
    };

WY_FIELD_TRAITS_DECLARE(bool, "bool")
WY_FIELD_TRAITS_DECLARE(int, "int")
WY_FIELD_TRAITS_DECLARE(float, "float")
WY_FIELD_TRAITS_DECLARE(std::string, "string")
WY_FIELD_TRAITS_DECLARE(Vec2, "Vec2")
WY_FIELD_TRAITS_DECLARE(Vec3, "Vec3")
WY_FIELD_TRAITS_DECLARE(Vec4, "Vec4")
WY_FIELD_TRAITS_DECLARE(Quat, "Quat")
WY_FIELD_TRAITS_DECLARE(Color, "Color")
WY_FIELD_TRAITS_DECLARE(AssetName, "AssetName")
WY_FIELD_TRAITS_DECLARE(TemplateRef, "TemplateRef")
WY_FIELD_TRAITS_DECLARE(Ref<GameObject>, "Ref<GameObject>")
WY_FIELD_TRAITS_DECLARE(Ref<Transform>, "Ref<Transform>")

#undef WY_FIELD_TRAITS_DECLARE

template <class T>
requires(std::derived_from<T, Component> && !std::same_as<T, Transform>) struct FieldTraits<Ref<T>> {
    static std::string Kind() { return "Ref<" + content::ComponentTypeName(typeid(T)) + ">"; }
    static bool Read(const nlohmann::json& j, Ref<T>& out, const ResolveContext& context, FieldError& error) {
        std::string wanted = content::ComponentTypeName(typeid(T));
        GameObject* object = nullptr;
        if (!content::ResolveReference(j, context, &content::Accepts<T>, wanted, object, error)) return false;
        if (!object) {  // null, or only checked
            out.reset();
            return true;
        }
        T* component = object->GetComponent<T>();
        if (!component)
            return content::Fail(error, "reference " + content::Describe(j) + " finds object \"" +
                                            object->transform()->Path() + "\", which has no " + wanted);
        out = component;
        return true;
    }
    static nlohmann::json Write(const Ref<T>& value) {
        T* t = value.get();
        return content::PathOf(t ? t->gameObject() : nullptr);
    }
};

// Found by argument-dependent lookup; WY_ENUM declares it beside the enum.
template <class E>
concept ReflectedEnum = std::is_enum_v<E> && requires(E* e) {
    { WyEnumInfo(e) } -> std::same_as<const EnumInfo&>;
};

template <ReflectedEnum E>
struct FieldTraits<E> {
    static const EnumInfo& Info() { return WyEnumInfo(static_cast<E*>(nullptr)); }
    static std::string Kind() { return Info().name; }
    static bool Read(const nlohmann::json& j, E& out, const ResolveContext&, FieldError& error) {
        long long value = 0;
        if (!content::ReadEnum(j, Info(), value, error)) return false;
        out = static_cast<E>(value);
        return true;
    }
    static nlohmann::json Write(const E& value) {
        return content::WriteEnum(Info(), static_cast<long long>(value));
    }
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string Kind() { return "vector<" + FieldTraits<T>::Kind() + ">"; }
    static bool Read(const nlohmann::json& j, std::vector<T>& out, const ResolveContext& context,
                     FieldError& error) {
        if constexpr (IsRef<T>::value) {
            if (j.is_object() && j.contains("childrenOf")) {
                std::vector<nlohmann::json> refs;
                if (!content::ChildReferences(j, context, refs, error)) return false;
                return Read(nlohmann::json(refs), out, context, error);
            }
        }
        if (!j.is_array()) return content::Fail(error, "wants a list, got " + content::Describe(j));
        std::vector<T> values;
        values.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            T value{};
            if (!FieldTraits<T>::Read(j[i], value, context, error)) {
                error.pointer = "/" + std::to_string(i) + error.pointer;
                return false;
            }
            values.push_back(std::move(value));
        }
        out = std::move(values);
        return true;
    }
    static nlohmann::json Write(const std::vector<T>& values) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& v : values) out.push_back(FieldTraits<T>::Write(v));
        return out;
    }
};

}  // namespace wy

// Declares an enum's value names, at namespace scope beside the enum: WY_ENUM(Kind, Small, Large).
#define WY_ENUM(EnumType, ...)                                                                               \
    [[maybe_unused]] inline const ::wy::EnumInfo& WyEnumInfo(EnumType*) {                                    \
        static const ::wy::EnumInfo info{#EnumType, {WY_FOR_EACH(WY_PP_ENUM_VALUE, EnumType, __VA_ARGS__)}}; \
        return info;                                                                                         \
    }
#define WY_PP_ENUM_VALUE(EnumType, value) {#value, static_cast<long long>(EnumType::value)},
