/*
 * Keeps one process-wide set of tables that registration fills and lookups read under a shared
 * mutex. TypeRegistry::Register completes a TypeInfo before handing it to Add, so readers never
 * see one half built. Entries are not removed here, which lets lookups return plain pointers that
 * outlive the lock.
 */
#include "platform/content/Reflection.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

// The registry of component types, their fields by name and the "enabled" field every type has.
namespace wy {
namespace {

// `types` owns the infos and the two lookup maps only borrow them. `byName` is ordered, which
// gives All its sorting, and std::less<> lets it be searched by string_view without building a
// string.
struct Registry {
    std::shared_mutex mutex;
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, const TypeInfo*> byType;
    std::unordered_map<std::type_index, TypeRegistry::ReferenceTarget> referenceTargets;
};

// Types register from static initialisers in any order, so the registry is made on first use.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

bool TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    Registry& r = TheRegistry();
    std::unique_lock lock(r.mutex);
    if (r.byName.count(info->name())) {
        // Logging happens outside the lock, which is not recursive: a registry call made from
        // there would otherwise deadlock. `info` still owns the rejected type here, so its name is
        // valid.
        lock.unlock();
        Log::Error("Content: component type \"" + info->name() +
                   "\" is declared twice; the second is ignored");
        return false;
    }
    // The raw pointers are taken before the move empties `info`. The TypeInfo itself stays at the
    // same heap address, even when `types` grows.
    r.byName[info->name()] = info.get();
    r.byType.emplace(info->type(), info.get());
    r.types.push_back(std::move(info));
    return true;
}

void TypeRegistry::NoteReferenceTarget(std::type_index type, std::string name,
                                       bool (*isInstance)(const Component&)) {
    Registry& r = TheRegistry();
    std::unique_lock lock(r.mutex);
    // Many fields may refer to one type; emplace keeps the first entry. TypeBuilder calls this
    // while describing fields, before Add takes the same mutex, so the locks don't nest.
    r.referenceTargets.emplace(type, ReferenceTarget{type, std::move(name), isInstance});
}

std::vector<TypeRegistry::ReferenceTarget> TypeRegistry::ReferenceTargets() {
    Registry& r = TheRegistry();
    std::shared_lock lock(r.mutex);
    // Returns copies, so the caller can go on to call Find without holding the lock. Their order
    // is unspecified.
    std::vector<ReferenceTarget> out;
    for (const auto& [type, target] : r.referenceTargets) out.push_back(target);
    return out;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    Registry& r = TheRegistry();
    std::shared_lock lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    Registry& r = TheRegistry();
    std::shared_lock lock(r.mutex);
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Of(const Component& component) {
    // typeid gives the most derived type, so an unregistered subclass yields null even if its base
    // is registered.
    return Find(std::type_index(typeid(component)));
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    Registry& r = TheRegistry();
    std::shared_lock lock(r.mutex);
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : r.byName) out.push_back(info);
    return out;
}

Component* TypeRegistry::FirstOfType(const GameObject& object, const TypeInfo* type) {
    for (auto& c : object.components())
        if (Of(*c) == type) return c.get();
    return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    // The first match wins. Register appends "enabled" last, so a declared field of that name
    // would be found before it.
    for (const FieldInfo& f : fields_)
        if (f.name() == name) return &f;
    return nullptr;
}

void content::AddEnabledField(TypeInfo& info) {
    info.AddField(FieldInfo(
        "enabled", [] { return std::string("bool"); },
        [](const Component& c) { return nlohmann::json(c.enabled()); },
        [](Component& c, const nlohmann::json& j, const ResolveContext& context, FieldError& error) {
            // Read fills a local first, so a refused value leaves the component's flag as it was.
            bool value = true;
            if (!FieldTraits<bool>::Read(j, value, context, error)) return false;
            c.SetEnabled(value);
            return true;
        },
        [](const nlohmann::json& j, const ResolveContext& context, FieldError& error) {
            bool value = true;
            return FieldTraits<bool>::Read(j, value, context, error);
        },
        // A flag behind accessors: no member of its own to point at.
        [](const Component& c) -> const void* { return &c; }, 0));
}

}  // namespace wy
