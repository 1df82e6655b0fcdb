#pragma once
#include <algorithm>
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
    using AddressFn = const void* (*)(const Component&);

    FieldInfo(std::string name, KindFn kind, GetFn get, SetFn set, CheckFn check, AddressFn address,
              size_t size)
        : name_(std::move(name)),
          kind_(kind),
          get_(get),
          set_(set),
          check_(check),
          address_(address),
          size_(size) {}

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
    // Where the field lives in a component of its type, and how many bytes it spans.
    const void* Address(const Component& component) const { return address_(component); }
    size_t size() const { return size_; }

private:
    bool Refused(FieldError& error) const;

    std::string name_;
    KindFn kind_;
    GetFn get_;
    SetFn set_;
    CheckFn check_;
    AddressFn address_;
    size_t size_;
};

// A registered component type: its name, execution order, a factory and its fields in declared order,
// then the "enabled" flag every component has.
class TypeInfo {
public:
    using CreateFn = std::unique_ptr<Component> (*)();
    using IsInstanceFn = bool (*)(const Component&);

    TypeInfo(std::string name, std::type_index type, size_t size, int executionOrder, CreateFn create,
             IsInstanceFn isInstance, std::vector<std::type_index> bases)
        : name_(std::move(name)),
          type_(type),
          size_(size),
          executionOrder_(executionOrder),
          create_(create),
          isInstance_(isInstance),
          bases_(std::move(bases)) {}

    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    size_t size() const { return size_; }  // of one component, in bytes
    int executionOrder() const { return executionOrder_; }
    std::unique_ptr<Component> Create() const { return create_(); }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const FieldInfo* FindField(std::string_view name) const;
    // True when `type` is this type or one it derives from, as the types name their bases.
    bool IsA(std::type_index type) const {
        return type == type_ || std::find(bases_.begin(), bases_.end(), type) != bases_.end();
    }
    // Whether a live component is of this type or derived from it, as the language sees it.
    bool IsInstance(const Component& component) const { return isInstance_(component); }

    void AddField(FieldInfo field) { fields_.push_back(std::move(field)); }

    // A member that is the component's own state while it runs and never content: declared with
    // WY_RUNTIME_STATE so the registration audit knows it was left out on purpose.
    struct Member {
        FieldInfo::AddressFn address;
        size_t size;
    };
    void AddRuntimeMember(Member member) { runtimeMembers_.push_back(member); }
    const std::vector<Member>& runtimeMembers() const { return runtimeMembers_; }

private:
    std::string name_;
    std::type_index type_;
    size_t size_;
    int executionOrder_;
    CreateFn create_;
    IsInstanceFn isInstance_;
    std::vector<std::type_index> bases_;
    std::vector<FieldInfo> fields_;
    std::vector<Member> runtimeMembers_;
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

    // A component type some registered field refers to, with a test of whether a component is one.
    struct ReferenceTarget {
        std::type_index type;
        std::string name;
        bool (*isInstance)(const Component&);
    };
    static void NoteReferenceTarget(std::type_index type, std::string name,
                                    bool (*isInstance)(const Component&));
    static std::vector<ReferenceTarget> ReferenceTargets();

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
                                 &CheckField<M>, &FieldAddress<Member>, sizeof(M)));
        NoteTargets(static_cast<M*>(nullptr));
    }

    template <auto Member>
    void RuntimeState() {
        using M = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
        info_.AddRuntimeMember({&FieldAddress<Member>, sizeof(M)});
    }

private:
    template <auto Member>
    static const void* FieldAddress(const Component& c) {
        return &(static_cast<const T&>(c).*Member);
    }
    // Component types that references name, so an audit can check every type's named bases against them.
    template <class U>
    static void NoteTargets(U*) {}
    template <class U>
    requires std::derived_from<U, Component>
    static void NoteTargets(Ref<U>*) {
        TypeRegistry::NoteReferenceTarget(
            typeid(U), content::ComponentTypeName(typeid(U)),
            [](const Component& c) { return dynamic_cast<const U*>(&c) != nullptr; });
    }
    template <class U>
    static void NoteTargets(std::vector<U>*) {
        NoteTargets(static_cast<U*>(nullptr));
    }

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

namespace content {
// T's named bases, nearest first, down to Component.
template <class T>
void AddBases(std::vector<std::type_index>& out) {
    using Base = typename T::WyBase;
    static_assert(std::derived_from<T, Base>, "WY_COMPONENT_BASE names a type this one does not derive from");
    if constexpr (!std::same_as<Base, T>) {
        out.emplace_back(typeid(Base));
        AddBases<Base>(out);
    }
}
}  // namespace content

template <class T>
bool TypeRegistry::Register(const char* name) {
    static_assert(std::derived_from<T, Component>, "WY_COMPONENT is for component types");
    std::vector<std::type_index> bases;
    content::AddBases<T>(bases);
    auto info = std::make_unique<TypeInfo>(
        name, std::type_index(typeid(T)), sizeof(T), ExecutionOrderOf<T>(), &T::WyCreate,
        [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }, std::move(bases));
    TypeBuilder<T> builder(*info);
    T::WyDescribeFields(builder);
    if constexpr (requires { T::WyDescribeRuntimeState(builder); }) T::WyDescribeRuntimeState(builder);
    content::AddEnabledField(*info);
    return Add(std::move(info));
}

template <class T>
bool content::Accepts(const TypeInfo& info) {
    return info.IsA(typeid(T));
}

}  // namespace wy

// In a component's class body: members that hold references as running state, never content.
// WY_RUNTIME_STATE(NavMeshAgent, surface_, pathSurface_)
#define WY_RUNTIME_STATE(Type, ...)                                                          \
public:                                                                                      \
    static void WyDescribeRuntimeState([[maybe_unused]] ::wy::TypeBuilder<Type>& wyFields) { \
        WY_FOR_EACH(WY_PP_RUNTIME_MEMBER, Type, __VA_ARGS__)                                 \
    }
#define WY_PP_RUNTIME_MEMBER(Type, member) wyFields.RuntimeState<&Type::member>();

// In the body of a component type derived from another component type: names that base, so content
// references to the base accept this type. WY_COMPONENT_BASE(Collider)
#define WY_COMPONENT_BASE(Base) \
public:                         \
    using WyBase = Base;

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
