/*
 * Turns JSON values into component fields and back, and keeps the process-wide registry that maps
 * names and C++ types to their TypeInfo. A field's Get, Set and Check go through function pointers
 * that end in the FieldTraits readers and writers here. A reader fills a FieldError with a bare
 * message, and FieldInfo then puts the field's name, kind and position in front. References take
 * one of two routes: with `context.check` set they are only validated and nothing is found,
 * otherwise they are resolved against the live scene or template root.
 */
#include "platform/content/Reflection.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_map>

#include "platform/content/Assets.h"
#include "platform/content/ContentPath.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace wy {
namespace {

// One mutex guards all the containers. Entries are added but never removed, so a TypeInfo pointer
// handed out by a lookup stays good after the lock is released.
struct Registry {
    std::shared_mutex mutex;
    // Owns every TypeInfo; the two maps below hold plain pointers into it. Growing the vector
    // moves the unique_ptrs, not the objects, so those pointers stay valid.
    std::vector<std::unique_ptr<TypeInfo>> types;
    // `std::less<>` lets Find search with a string_view without building a string, and the
    // ordering makes All() come out sorted by name.
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, const TypeInfo*> byType;
    std::unordered_map<std::type_index, TypeRegistry::ReferenceTarget> referenceTargets;
};

// Types register from static initialisers in any order, so the registry is made on first use.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Rewrites a JSON pointer as brackets for messages: "/childrenOf/0" becomes "[childrenOf][0]".
// `start` sits on a slash each round, so the text is taken from `start + 1` up to the next slash.
// An empty pointer gives an empty string.
std::string Bracketed(const std::string& pointer) {
    std::string out;
    size_t start = 0;
    while (start < pointer.size()) {
        size_t next = pointer.find('/', start + 1);
        out += "[" +
               pointer.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1) +
               "]";
        start = next == std::string::npos ? pointer.size() : next;
    }
    return out;
}

// Falls back to the raw mangled name when demangling fails. The demangler allocates with malloc,
// so the text is copied before `std::free`, which also accepts null.
std::string Demangled(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// Value of one hex digit in either case, or -1 for any other character, which the colour reader
// uses to refuse the text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Wants exactly N numbers. They land in a local array first, so `out` keeps its old value when the
// list is refused.
template <class V, size_t N>
bool ReadVector(const nlohmann::json& j, V& out, FieldError& error) {
    float n[N];
    size_t count = 0;
    if (!content::ReadNumbers(j, n, N, N, count, error)) return false;
    for (size_t i = 0; i < N; ++i) out[int(i)] = n[i];
    return true;
}

template <class V, size_t N>
nlohmann::json WriteVector(const V& v) {
    nlohmann::json out = nlohmann::json::array();
    for (size_t i = 0; i < N; ++i) out.push_back(v[int(i)]);
    return out;
}

}  // namespace

// ---- registry

bool TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    Registry& r = TheRegistry();
    // Exclusive, because the name test and the three insertions must be one step: two threads
    // adding the same name could otherwise both pass the test.
    std::unique_lock lock(r.mutex);
    if (r.byName.count(info->name())) {
        // Released first so that logging does not run while the registry is locked. The refused
        // `info` is destroyed on return.
        lock.unlock();
        Log::Error("Content: component type \"" + info->name() +
                   "\" is declared twice; the second is ignored");
        return false;
    }
    // Both maps are filled before `info` is moved into `types`, since it is empty after the move.
    r.byName[info->name()] = info.get();
    // emplace keeps an existing entry, so a C++ type registered under two names is still found by
    // type as the first one.
    r.byType.emplace(info->type(), info.get());
    r.types.push_back(std::move(info));
    return true;
}

void TypeRegistry::NoteReferenceTarget(std::type_index type, std::string name,
                                       bool (*isInstance)(const Component&)) {
    Registry& r = TheRegistry();
    std::unique_lock lock(r.mutex);
    // The first note for a type wins; repeating it changes nothing, so several fields may refer to
    // the same target type.
    r.referenceTargets.emplace(type, ReferenceTarget{type, std::move(name), isInstance});
}

// Returns copies, so the caller can go through them without holding the lock. They come from an
// unordered map, so their order must not be relied on.
std::vector<TypeRegistry::ReferenceTarget> TypeRegistry::ReferenceTargets() {
    Registry& r = TheRegistry();
    std::shared_lock lock(r.mutex);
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

// Looks up the exact run-time class. A class derived from a registered one but not registered
// itself gives null; base classes are not tried.
const TypeInfo* TypeRegistry::Of(const Component& component) {
    return Find(std::type_index(typeid(component)));
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    Registry& r = TheRegistry();
    std::shared_lock lock(r.mutex);
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : r.byName) out.push_back(info);
    return out;
}

// Compares TypeInfo pointers, which works because each registered name has a single TypeInfo.
// Objects of derived classes do not match, as Of() goes by the exact class.
Component* TypeRegistry::FirstOfType(const GameObject& object, const TypeInfo* type) {
    for (auto& c : object.components())
        if (Of(*c) == type) return c.get();
    return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const FieldInfo& f : fields_)
        if (f.name() == name) return &f;
    return nullptr;
}

// Adds "enabled" by hand, since the flag is reached through enabled() and SetEnabled(). The
// lambdas are, in order: kind, get, set, check and address.
void content::AddEnabledField(TypeInfo& info) {
    info.AddField(FieldInfo(
        "enabled", [] { return std::string("bool"); },
        [](const Component& c) { return nlohmann::json(c.enabled()); },
        [](Component& c, const nlohmann::json& j, const ResolveContext& context, FieldError& error) {
            // Read into a local first, so a value of the wrong kind never reaches SetEnabled and
            // the component stays as it was.
            bool value = true;
            if (!FieldTraits<bool>::Read(j, value, context, error)) return false;
            c.SetEnabled(value);
            return true;
        },
        [](const nlohmann::json& j, const ResolveContext& context, FieldError& error) {
            // Same parsing as the setter with the result thrown away, so a check accepts just what
            // a set would.
            bool value = true;
            return FieldTraits<bool>::Read(j, value, context, error);
        },
        // A flag behind accessors: no member of its own to point at.
        [](const Component& c) -> const void* { return &c; }, 0));
}

// ---- fields

nlohmann::json FieldInfo::Get(const Component& component) const {
    return get_(component);
}

// Completes the message a reader left, as in: field "speed" (float): wants a number, got "fast".
// When the pointer is set, its brackets follow the kind. Returns false every time so callers can
// write `ok || Refused(error)`. Call it once per failure, or the prefix is added twice.
bool FieldInfo::Refused(FieldError& error) const {
    error.message =
        "field \"" + name_ + "\" (" + kind() + ")" + Bracketed(error.pointer) + ": " + error.message;
    return false;
}

bool FieldInfo::Set(Component& component, const nlohmann::json& value, const ResolveContext& context,
                    FieldError& error) const {
    return set_(component, value, context, error) || Refused(error);
}

// Convenience form for callers that want only the text; `error` may be null and is left alone on
// success.
bool FieldInfo::Set(Component& component, const nlohmann::json& value, const ResolveContext& context,
                    std::string* error) const {
    FieldError e;
    if (Set(component, value, context, e)) return true;
    if (error) *error = e.message;
    return false;
}

bool FieldInfo::Check(const nlohmann::json& value, const ResolveContext& context, FieldError& error) const {
    return check_(value, context, error) || Refused(error);
}

// ---- references

ResolveContext ResolveContext::For(const Component& component) {
    // Relative paths start at the top of the component's own tree, not at the component itself.
    return ResolveContext(component.scene(), component.transform()->root());
}

// A leading "/" searches the scene; anything else walks down from `root`. An empty path has no
// steps and so gives the root object itself. Failure returns null and, if `error` is given, a
// message. The relative walk must agree with WalkSteps, or a reference could pass a check and then
// not be found.
GameObject* ResolveContext::FindObject(std::string_view path, std::string* error) const {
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
    Transform* current = root;
    for (std::string_view part : content::PathSteps(path)) {
        if (part == "..") {
            // Tested before going up: `root` may have a parent in the live scene, and a relative
            // reference must not escape through it. "A/../B" is fine, while "A/../../B" fails at
            // the second "..".
            if (current == root) return fail("reference " + quoted + " leaves the template");
            current = current->parent();
            continue;
        }
        Transform* next = nullptr;
        // The first child with the name is taken, the same choice WalkSteps relies on for equal
        // names.
        for (Transform* child : current->children())
            if (child->gameObject()->name == part) {
                next = child;
                break;
            }
        if (!next) return fail("reference " + quoted + " finds no object under \"" + root->Path() + "\"");
        current = next;
    }
    return current->gameObject();
}

// ---- helpers for traits

std::string content::Describe(const nlohmann::json& value) {
    // Invalid UTF-8 is replaced because dump() throws on it by default, and this text is usually
    // built while reporting another error.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // 57 characters plus the three dots keep the result at 60.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// Returns false so that a reader can report and leave in one statement. It sets only the message;
// `error.pointer` is kept.
bool content::Fail(FieldError& error, std::string message) {
    error.message = std::move(message);
    return false;
}

// `out` must have room for `maxCount` floats. On failure neither `out` nor `count` is written, so
// defaults the caller put there survive. With bounds 3 and 4 the message asks for "3 to 4"
// numbers.
bool content::ReadNumbers(const nlohmann::json& j, float* out, size_t minCount, size_t maxCount,
                          size_t& count, FieldError& error) {
    std::string wanted = minCount == maxCount ? std::to_string(minCount)
                                              : std::to_string(minCount) + " to " + std::to_string(maxCount);
    // The array test comes first because size() also counts the keys of an object. Integers pass
    // is_number() too, so [1, 0.5] is accepted.
    bool ok = j.is_array() && j.size() >= minCount && j.size() <= maxCount &&
              std::all_of(j.begin(), j.end(), [](const nlohmann::json& v) { return v.is_number(); });
    if (!ok) return Fail(error, "wants a list of " + wanted + " numbers, got " + Describe(j));
    count = j.size();
    for (size_t i = 0; i < count; ++i) out[i] = j[i].get<float>();
    return true;
}

// Accepts a plain string, {"ref": "..."} with no other key, or null. For null it succeeds with
// `isNull` set and `path` untouched, so look at `isNull` before using `path`.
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

// Success with `found` null is normal: the reference was null, or this was a check. `accepts` and
// `wanted` are used only by the check; when resolving, `found` is just the object at the path,
// whatever components it has.
bool content::ResolveReference(const nlohmann::json& j, const ResolveContext& context,
                               bool (*accepts)(const TypeInfo&), std::string_view wanted, GameObject*& found,
                               FieldError& error) {
    found = nullptr;
    std::string path;
    bool isNull = false;
    if (!ReadReferencePath(j, path, isNull, error)) return false;
    if (isNull) return true;
    std::string message;
    // A check has its own way of following paths and needs no live objects, so FindObject is not
    // called.
    if (context.check)
        return context.check->Reference(path, accepts, wanted, &message) || Fail(error, message);
    found = context.FindObject(path, &message);
    return found || Fail(error, message);
}

// Expands {"childrenOf": path} into one reference per child, in child order: "Doors" with children
// Left and Right gives "Doors/Left" and "Doors/Right". `j` must be an object that has
// "childrenOf", as only the key count is tested here.
bool content::ChildReferences(const nlohmann::json& j, const ResolveContext& context,
                              std::vector<nlohmann::json>& refs, FieldError& error) {
    if (j.size() != 1) return Fail(error, "a list of children wants only \"childrenOf\", got " + Describe(j));
    GameObject* parent = nullptr;
    if (!ResolveReference(j["childrenOf"], context, nullptr, "object", parent, error)) {
        // Prepended so the pointer leads from this value down to the faulty part.
        error.pointer = "/childrenOf" + error.pointer;
        return false;
    }
    refs.clear();
    if (!parent) return true;  // checked only, or null
    std::string base;
    bool isNull = false;
    // Cannot fail here, since ResolveReference has already parsed the same value. It is read again
    // to keep the path as written, which makes the child references relative or absolute like the
    // parent's.
    ReadReferencePath(j["childrenOf"], base, isNull, error);
    std::set<std::string, std::less<>> names;
    for (Transform* child : parent->transform()->children()) {
        const std::string& name = child->gameObject()->name;
        // A path reaches only the first of several children with one name, so the list would hold
        // the same child twice and miss the other.
        if (!names.insert(name).second)
            return Fail(error,
                        "children of \"" + parent->transform()->Path() + "\" share the name " + Quote(name));
        refs.push_back({{"ref", base + "/" + name}});
    }
    return true;
}

// Gives an absolute path, even for a reference that was read as a relative one. Reading it back
// therefore needs a context with a scene.
nlohmann::json content::PathOf(const GameObject* object) {
    if (!object) return nullptr;
    return "/" + object->transform()->Path();
}

// Prefers the registered name, so messages use the name known to content. The demangled C++ name
// is for types that are not registered.
std::string content::ComponentTypeName(const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::Find(std::type_index(type))) return info->name();
    if (type == typeid(Component)) return "Component";
    return Demangled(type);
}

// Takes a listed name, matched with its exact case, or an integer equal to a listed value. A float
// such as 2.0 is refused even when 2 is listed. `out` is written only on success.
bool content::ReadEnum(const nlohmann::json& j, const EnumInfo& info, long long& out, FieldError& error) {
    if (j.is_string()) {
        for (auto& [name, value] : info.values)
            if (name == j.get_ref<const std::string&>()) {
                out = value;
                return true;
            }
        std::string names;
        for (auto& [name, value] : info.values) names += (names.empty() ? "" : ", ") + name;
        return Fail(error, Describe(j) + " is not a " + info.name + " (" + names + ")");
    }
    if (j.is_number_integer()) {
        long long n = j.get<long long>();
        for (auto& [name, value] : info.values)
            if (value == n) {
                out = value;
                return true;
            }
        return Fail(error, Describe(j) + " is not a value of " + info.name);
    }
    return Fail(error, "wants a " + info.name + " name or number, got " + Describe(j));
}

// When several names share a value, the first listed is written. A value with no name is written
// as the number.
nlohmann::json content::WriteEnum(const EnumInfo& info, long long value) {
    for (auto& [name, v] : info.values)
        if (v == value) return name;
    return value;
}

// ---- built-in field kinds

bool FieldTraits<bool>::Read(const nlohmann::json& j, bool& out, const ResolveContext&, FieldError& error) {
    if (!j.is_boolean()) return content::Fail(error, "wants true or false, got " + content::Describe(j));
    out = j.get<bool>();
    return true;
}
nlohmann::json FieldTraits<bool>::Write(const bool& v) {
    return v;
}

// A float with no fraction counts as whole: 3.0 gives 3, while 3.5 is refused. `out` changes only
// on success.
bool FieldTraits<int>::Read(const nlohmann::json& j, int& out, const ResolveContext&, FieldError& error) {
    double d = j.is_number() ? j.get<double>() : 0.0;
    bool whole = j.is_number_integer() || (j.is_number_float() && std::floor(d) == d);
    // The range is tested on the double, which holds both int limits exactly, before any cast to
    // int. Converting a double outside that range would be undefined.
    if (!whole || d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
        return content::Fail(error, "wants a whole number, got " + content::Describe(j));
    out = j.is_number_integer() ? int(j.get<long long>()) : int(d);
    return true;
}
nlohmann::json FieldTraits<int>::Write(const int& v) {
    return v;
}

bool FieldTraits<float>::Read(const nlohmann::json& j, float& out, const ResolveContext&, FieldError& error) {
    if (!j.is_number()) return content::Fail(error, "wants a number, got " + content::Describe(j));
    out = j.get<float>();
    return true;
}
nlohmann::json FieldTraits<float>::Write(const float& v) {
    return v;
}

bool FieldTraits<std::string>::Read(const nlohmann::json& j, std::string& out, const ResolveContext&,
                                    FieldError& error) {
    if (!j.is_string()) return content::Fail(error, "wants a text, got " + content::Describe(j));
    out = j.get<std::string>();
    return true;
}
nlohmann::json FieldTraits<std::string>::Write(const std::string& v) {
    return v;
}

bool FieldTraits<Vec2>::Read(const nlohmann::json& j, Vec2& out, const ResolveContext&, FieldError& error) {
    return ReadVector<Vec2, 2>(j, out, error);
}
nlohmann::json FieldTraits<Vec2>::Write(const Vec2& v) {
    return WriteVector<Vec2, 2>(v);
}

bool FieldTraits<Vec3>::Read(const nlohmann::json& j, Vec3& out, const ResolveContext&, FieldError& error) {
    return ReadVector<Vec3, 3>(j, out, error);
}
nlohmann::json FieldTraits<Vec3>::Write(const Vec3& v) {
    return WriteVector<Vec3, 3>(v);
}

bool FieldTraits<Vec4>::Read(const nlohmann::json& j, Vec4& out, const ResolveContext&, FieldError& error) {
    return ReadVector<Vec4, 4>(j, out, error);
}
nlohmann::json FieldTraits<Vec4>::Write(const Vec4& v) {
    return WriteVector<Vec4, 4>(v);
}

// The number of elements picks the meaning: three are euler degrees, four are a quaternion in x,
// y, z, w order. A quaternion is scaled to unit length, so [0, 0, 0, 2] becomes [0, 0, 0, 1].
bool FieldTraits<Quat>::Read(const nlohmann::json& j, Quat& out, const ResolveContext&, FieldError& error) {
    float n[4];
    size_t count = 0;
    // Replaces the plain count message from ReadNumbers with one that names both forms.
    if (!content::ReadNumbers(j, n, 3, 4, count, error))
        return content::Fail(
            error, "wants euler degrees [x, y, z] or a quaternion [x, y, z, w], got " + content::Describe(j));
    if (count == 3) {
        out = math::Euler(Vec3(n[0], n[1], n[2]));
        return true;
    }
    // Set member by member because glm's quaternion constructor takes w first by default, unlike
    // the JSON order.
    Quat q;
    q.x = n[0];
    q.y = n[1];
    q.z = n[2];
    q.w = n[3];
    float length = glm::length(q);
    // Written as a negated comparison so that NaN is refused as well, before the division below.
    if (!(length > 1e-6f))
        return content::Fail(error, "quaternion " + content::Describe(j) + " has no length");
    out = q / length;
    return true;
}
// Always the four-number form, so a rotation given as euler degrees comes back as a quaternion.
nlohmann::json FieldTraits<Quat>::Write(const Quat& q) {
    return nlohmann::json::array({q.x, q.y, q.z, q.w});
}

bool FieldTraits<Color>::Read(const nlohmann::json& j, Color& out, const ResolveContext&, FieldError& error) {
    const std::string wants = "wants [r, g, b], [r, g, b, a] in 0..1, \"#RRGGBB\" or \"#RRGGBBAA\", got ";
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Alpha starts at 1, so "#RRGGBB" is opaque.
        float c[4] = {1, 1, 1, 1};
        bool ok = s.size() == 7 || s.size() == 9;
        ok = ok && s[0] == '#';
        // Each round reads the pair after the "#" and stores it at `i / 2`. "#FF8000" gives 1,
        // 128/255 and 0 for i = 0, 2 and 4, then stops because 6 + 1 is not below 7. A bad digit
        // ends the loop through `ok`.
        for (size_t i = 0; ok && i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            ok = hi >= 0 && lo >= 0;
            c[i / 2] = float(hi * 16 + lo) / 255.f;
        }
        if (!ok) return content::Fail(error, wants + content::Describe(j));
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    // The fourth element keeps its 1 when only three numbers are given.
    float n[4] = {1, 1, 1, 1};
    size_t count = 0;
    if (!content::ReadNumbers(j, n, 3, 4, count, error))
        return content::Fail(error, wants + content::Describe(j));
    for (size_t i = 0; i < count; ++i)
        if (n[i] < 0.f || n[i] > 1.f) return content::Fail(error, wants + content::Describe(j));
    out = {n[0], n[1], n[2], n[3]};
    return true;
}
nlohmann::json FieldTraits<Color>::Write(const Color& c) {
    return nlohmann::json::array({c.r, c.g, c.b, c.a});
}

// Checks only that the value is a text or null; whether such an asset exists is not asked here.
// Null gives an empty name, and Write turns an empty name back into null.
bool FieldTraits<AssetName>::Read(const nlohmann::json& j, AssetName& out, const ResolveContext&,
                                  FieldError& error) {
    if (j.is_null()) {
        out = {};
        return true;
    }
    if (!j.is_string()) return content::Fail(error, "wants an asset name text, got " + content::Describe(j));
    out.name = j.get<std::string>();
    return true;
}
nlohmann::json FieldTraits<AssetName>::Write(const AssetName& v) {
    return v.empty() ? nlohmann::json() : nlohmann::json(v.name);
}

// Accepts a string, {"template": "..."} or null. The path is normalized before the existence test,
// and the normalized form is what gets stored. The template itself is not loaded until Get().
bool FieldTraits<TemplateRef>::Read(const nlohmann::json& j, TemplateRef& out, const ResolveContext& context,
                                    FieldError& error) {
    if (j.is_null()) {
        out = {};
        return true;
    }
    std::string path;
    if (j.is_string())
        path = j.get<std::string>();
    else if (j.is_object() && j.size() == 1 && j.contains("template") && j["template"].is_string())
        path = j["template"].get<std::string>();
    else
        return content::Fail(error,
                             "wants {\"template\": \"folder/name\"} or null, got " + content::Describe(j));
    std::string normalized, message;
    if (!content::NormalizeContentPath(path, normalized, message)) return content::Fail(error, message);
    // A check asks its own context about the template; otherwise Assets answers.
    bool exists = context.check ? context.check->TemplateExists(normalized, &message)
                                : Assets::Exists(normalized, &message);
    if (!exists) return content::Fail(error, message);
    out = TemplateRef(normalized);
    return true;
}
nlohmann::json FieldTraits<TemplateRef>::Write(const TemplateRef& v) {
    if (v.empty()) return nullptr;
    return {{"template", v.path()}};
}

bool FieldTraits<Ref<GameObject>>::Read(const nlohmann::json& j, Ref<GameObject>& out,
                                        const ResolveContext& context, FieldError& error) {
    GameObject* object = nullptr;
    if (!content::ResolveReference(j, context, nullptr, "object", object, error)) return false;
    out = object;
    return true;
}
nlohmann::json FieldTraits<Ref<GameObject>>::Write(const Ref<GameObject>& v) {
    return content::PathOf(v.get());
}

bool FieldTraits<Ref<Transform>>::Read(const nlohmann::json& j, Ref<Transform>& out,
                                       const ResolveContext& context, FieldError& error) {
    GameObject* object = nullptr;
    if (!content::ResolveReference(j, context, nullptr, "object", object, error)) return false;
    // In a check, or for a null reference, `object` is null although resolving succeeded, so it
    // has to be tested before asking for its transform.
    out = object ? object->transform() : nullptr;
    return true;
}
nlohmann::json FieldTraits<Ref<Transform>>::Write(const Ref<Transform>& v) {
    Transform* t = v.get();
    return content::PathOf(t ? t->gameObject() : nullptr);
}

// ---- template references

std::shared_ptr<const Template> TemplateRef::Get() const {
    if (path_.empty()) return nullptr;
    if (!loaded_) loaded_ = Assets::Load(path_);
    return loaded_;
}

}  // namespace wy
