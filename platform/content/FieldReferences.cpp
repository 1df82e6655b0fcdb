/*
 * Reduces a JSON reference to a path, then finds the object in the scene or under a root, or lets
 * a ReferenceCheck answer when there is no scene. A null reference succeeds without an object, so
 * success alone doesn't promise one. A "childrenOf" value is expanded into ordinary references,
 * which the list reader then resolves one by one.
 */
#include "platform/content/Reflection.h"

#include <set>

#include "platform/content/ContentError.h"
#include "platform/content/ContentPath.h"
#include "platform/content/ObjectPath.h"
#include "platform/scene/Scene.h"

// References in content: {"ref": path}, {"childrenOf": path}, resolved in a scene or checked alone.
namespace wy {

ResolveContext ResolveContext::For(const Component& component) {
    return ResolveContext(component.scene(), component.transform()->root());
}

GameObject* ResolveContext::FindObject(std::string_view path, std::string* error) const {
    // Lets each refusal be a single return, and allows callers to pass no error string.
    auto fail = [&](std::string message) -> GameObject* {
        if (error) *error = std::move(message);
        return nullptr;
    };
    std::string quoted = content::Quote(path);
    if (!path.empty() && path.front() == '/') {
        if (!scene) return fail("absolute reference " + quoted + " has no scene to look in");
        if (GameObject* o = scene->Find(path)) return o;
        return fail("reference " + quoted + " finds no object in the scene");
    }
    if (!root) return fail("relative reference " + quoted + " has no template root to start from");
    Transform* found = nullptr;
    switch (content::WalkPath(root, path, found, &content::ChildNamed)) {
        case content::PathWalk::Found:
            return found->gameObject();
        case content::PathWalk::Leaves:
            return fail("reference " + quoted + " leaves the template");
        case content::PathWalk::Missing:
            break;
    }
    return fail("reference " + quoted + " finds no object under \"" + root->Path() + "\"");
}

bool content::ReadReferencePath(const nlohmann::json& j, std::string& path, bool& isNull, FieldError& error) {
    isNull = j.is_null();
    if (isNull) return true;
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (j.is_object() && j.size() == 1 && j.contains("ref") && j["ref"].is_string()) {
        path = j["ref"].get<std::string>();
    } else {
        return Fail(error, "wants a reference {\"ref\": \"Path/To/Object\"} or null, got " + Describe(j));
    }
    if (path == "/") return Fail(error, "reference \"/\" names no object");
    return true;
}

bool content::ResolveReference(const nlohmann::json& j, const ResolveContext& context,
                               bool (*accepts)(const TypeInfo&), std::string_view wanted, GameObject*& found,
                               FieldError& error) {
    found = nullptr;
    std::string path;
    bool isNull = false;
    if (!ReadReferencePath(j, path, isNull, error)) return false;
    if (isNull) return true;
    std::string message;
    // The check comes before any lookup and leaves `found` null even on success. Callers must read
    // true with a null object as nothing to point at, as the Ref<T> reader does when it resets its
    // output.
    if (context.check)
        return context.check->Reference(path, accepts, wanted, &message) || Fail(error, message);
    found = context.FindObject(path, &message);
    return found || Fail(error, message);
}

bool content::ChildReferences(const nlohmann::json& j, const ResolveContext& context,
                              std::vector<nlohmann::json>& refs, FieldError& error) {
    // The caller must already have seen the "childrenOf" key, since indexing a const JSON object
    // by an absent key is not allowed.
    if (j.size() != 1) return Fail(error, "a list of children wants only \"childrenOf\", got " + Describe(j));
    GameObject* parent = nullptr;
    if (!ResolveReference(j["childrenOf"], context, nullptr, "object", parent, error)) {
        // Steps are added in front as the error travels outwards, so the pointer ends up reading
        // from the outer value inwards.
        error.pointer = "/childrenOf" + error.pointer;
        return false;
    }
    refs.clear();
    if (!parent) return true;  // checked only, or null
    std::string base;
    bool isNull = false;
    // The result can be ignored: ResolveReference has just accepted this same value.
    ReadReferencePath(j["childrenOf"], base, isNull, error);
    std::set<std::string, std::less<>> names;
    for (Transform* child : parent->transform()->children()) {
        const std::string& name = child->gameObject()->name;
        // References go by name, so two children with one name would give equal paths and could
        // not be told apart.
        if (!names.insert(name).second)
            return Fail(error,
                        "children of \"" + parent->transform()->Path() + "\" share the name " + Quote(name));
        // For "Town/Houses" with children A and B this gives "Town/Houses/A" and "Town/Houses/B";
        // a relative base stays relative.
        refs.push_back({{"ref", base + "/" + name}});
    }
    return true;
}

// The leading "/" makes FindObject look in the scene, not under a template root.
nlohmann::json content::PathOf(const GameObject* object) {
    if (!object) return nullptr;
    return "/" + object->transform()->Path();
}

}  // namespace wy
