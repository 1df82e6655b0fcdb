#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/FieldTraits.h"
#include "platform/scene/Component.h"

namespace wy {

// One named field of a component type, read and written as JSON.
class FieldInfo {
public:
    using KindFn = std::string (*)();
    using GetFn = nlohmann::json (*)(const Component&);
    using SetFn = bool (*)(Component&, const nlohmann::json&, const ResolveContext&, FieldError&);
    using CheckFn = bool (*)(const nlohmann::json&, const ResolveContext&, FieldError&);

    FieldInfo(std::string name, KindFn kind, GetFn get, SetFn set, CheckFn check)
        : name_(std::move(name)), kind_(kind), get_(get), set_(set), check_(check) {}

    const std::string& name() const { return name_; }
    // "int", "Ref<Transform>", "vector<int>"...
    std::string kind() const { return kind_(); }

    // References give the target's scene path "/Root/Child", or null. Null for a component of another type.
    nlohmann::json Get(const Component& component) const;
    // Refuses a value of the wrong kind with a message naming the field and the value, changing nothing.
    bool Set(Component& component, const nlohmann::json& value, const ResolveContext& context,
             std::string* error) const;
    bool Set(Component& component, const nlohmann::json& value, const ResolveContext& context,
             FieldError& error) const;
    // Reads the value without a component; references go to the context's check when it has one.
    bool Check(const nlohmann::json& value, const ResolveContext& context, FieldError& error) const;

private:
    bool Refused(FieldError& error) const;

    std::string name_;
    KindFn kind_;
    GetFn get_;
    SetFn set_;
    CheckFn check_;
};

// A registered component type: its name, execution order, a factory and its fields in declared order,
// then the "enabled" flag every component has.
class TypeInfo {
public:
    using CreateFn = std::unique_ptr<Component> (*)();
    using ThrowFn = void (*)();

    TypeInfo(std::string name, std::type_index type, int executionOrder, CreateFn create,
             ThrowFn throwPointer)
        : name_(std::move(name)),
          type_(type),
          executionOrder_(executionOrder),
          create_(create),
          throw_(throwPointer) {}

    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    int executionOrder() const { return executionOrder_; }
    std::unique_ptr<Component> Create() const { return create_(); }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const FieldInfo* FindField(std::string_view name) const;
    // Throws a null pointer of this type: a catch of a base pointer tests derivation without an instance.
    void ThrowPointer() const { throw_(); }

    void AddField(FieldInfo field) { fields_.push_back(std::move(field)); }

private:
    std::string name_;
    std::type_index type_;
    int executionOrder_;
    CreateFn create_;
    ThrowFn throw_;
    std::vector<FieldInfo> fields_;
};

// Every component type declared with WY_COMPONENT, registered before main runs.
class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    static const TypeInfo* Of(const Component& component);  // by its dynamic type
    static std::vector<const TypeInfo*> All();              // by name

    // The object's first component of exactly this registered type, or null.
    static Component* FirstOfType(const GameObject& object, const TypeInfo* type);

    template <class T>
    static bool Register(const char* name);

private:
    static bool Add(std::unique_ptr<TypeInfo> info);
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <auto Member>
    void Field(const char* name) {
        using M = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
        info_.AddField(FieldInfo(name, &FieldTraits<M>::Kind, &GetField<Member, M>, &SetField<Member, M>,
                                 &CheckField<M>));
    }

private:
    template <auto Member, class M>
    static nlohmann::json GetField(const Component& c) {
        auto* t = dynamic_cast<const T*>(&c);
        return t ? FieldTraits<M>::Write(t->*Member) : nlohmann::json();
    }
    template <auto Member, class M>
    static bool SetField(Component& c, const nlohmann::json& j, const ResolveContext& context,
                         FieldError& error) {
        auto* t = dynamic_cast<T*>(&c);
        if (!t) return content::Fail(error, "is not a field of this component's type");
        M value{};
        if (!FieldTraits<M>::Read(j, value, context, error)) return false;
        t->*Member = std::move(value);
        return true;
    }
    template <class M>
    static bool CheckField(const nlohmann::json& j, const ResolveContext& context, FieldError& error) {
        M value{};
        return FieldTraits<M>::Read(j, value, context, error);
    }

    TypeInfo& info_;
};

namespace content {
void AddEnabledField(TypeInfo& info);
}

template <class T>
bool TypeRegistry::Register(const char* name) {
    static_assert(std::derived_from<T, Component>, "WY_COMPONENT is for component types");
    auto info = std::make_unique<TypeInfo>(name, std::type_index(typeid(T)), ExecutionOrderOf<T>(),
                                           &T::WyCreate, [] { throw static_cast<T*>(nullptr); });
    TypeBuilder<T> builder(*info);
    T::WyDescribeFields(builder);
    content::AddEnabledField(*info);
    return Add(std::move(info));
}

template <class T>
bool content::Accepts(const TypeInfo& info) {
    if (info.type() == typeid(T)) return true;
    if constexpr (std::same_as<T, Component>) {
        return true;
    } else {
        try {
            info.ThrowPointer();
        } catch (T*) {
            return true;
        } catch (...) {
        }
        return false;
    }
}

}  // namespace wy

// The last thing in a component's class body: its execution order and its fields by name, registered
// when the program starts. WY_COMPONENT(StackControl, 0, stackParent, goldText)
#define WY_COMPONENT(Type, Order, ...)                                                                   \
public:                                                                                                  \
    static constexpr int kExecutionOrder = (Order);                                                      \
    static void WyDescribeFields([[maybe_unused]] ::wy::TypeBuilder<Type>& wyFields) {                   \
        WY_FOR_EACH(WY_PP_COMPONENT_FIELD, Type, __VA_ARGS__)                                            \
    }                                                                                                    \
    static std::unique_ptr<::wy::Component> WyCreate() {                                                 \
        return std::unique_ptr<::wy::Component>(new Type());                                             \
    }                                                                                                    \
                                                                                                         \
private:                                                                                                 \
    [[maybe_unused]] inline static const bool wyRegistered_ = ::wy::TypeRegistry::Register<Type>(#Type); \
                                                                                                         \
public:
#define WY_PP_COMPONENT_FIELD(Type, field) wyFields.Field<&Type::field>(#field);

// For a component whose fields name components whose headers name it back (a level and its sites):
// the class body ends with WY_COMPONENT_DECLARE(Type, Order) and the .cpp lists the fields with
// WY_COMPONENT_FIELDS(Type, fields...), where every referenced type is complete.
#define WY_COMPONENT_DECLARE(Type, Order)                                                                \
public:                                                                                                  \
    static constexpr int kExecutionOrder = (Order);                                                      \
    static void WyDescribeFields(::wy::TypeBuilder<Type>& wyFields);                                     \
    static std::unique_ptr<::wy::Component> WyCreate() {                                                 \
        return std::unique_ptr<::wy::Component>(new Type());                                             \
    }                                                                                                    \
                                                                                                         \
private:                                                                                                 \
    [[maybe_unused]] inline static const bool wyRegistered_ = ::wy::TypeRegistry::Register<Type>(#Type); \
                                                                                                         \
public:
#define WY_COMPONENT_FIELDS(Type, ...)                                                \
    void Type::WyDescribeFields([[maybe_unused]] ::wy::TypeBuilder<Type>& wyFields) { \
        WY_FOR_EACH(WY_PP_COMPONENT_FIELD, Type, __VA_ARGS__)                         \
    }
