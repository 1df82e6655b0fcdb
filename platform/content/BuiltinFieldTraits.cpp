/*
 * Converts the engine's basic field types between JSON and their C++ values. Each Read checks the
 * JSON's shape and range first and assigns `out` only once the value is accepted, so a failed read
 * leaves the old value in place and explains itself through `error`. Each Write produces a form
 * that the matching Read understands. Object references go through the shared path resolver, while
 * template references are checked for existence on reading and loaded on first use.
 */
#include "platform/content/Reflection.h"

#include <cmath>
#include <limits>

#include "platform/content/Assets.h"
#include "platform/content/ContentPath.h"
#include "platform/content/Template.h"

// The engine's own field kinds: numbers, texts, vectors, colours, asset and template names, object refs.
namespace wy {
namespace {

// The value of one hex digit in either case, so 'b' and 'B' both give 11; -1 marks any other
// character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <class V, size_t N>
bool ReadVector(const nlohmann::json& j, V& out, FieldError& error) {
    float n[N];
    size_t count = 0;
    // N is both the least and the greatest count, so a Vec3 given two or four numbers is refused,
    // not padded or cut. The numbers land in a local array first, which keeps `out` whole on
    // failure.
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

bool FieldTraits<bool>::Read(const nlohmann::json& j, bool& out, const ResolveContext&, FieldError& error) {
    if (!j.is_boolean()) return content::Fail(error, "wants true or false, got " + content::Describe(j));
    out = j.get<bool>();
    return true;
}
nlohmann::json FieldTraits<bool>::Write(const bool& v) {
    return v;
}

bool FieldTraits<int>::Read(const nlohmann::json& j, int& out, const ResolveContext&, FieldError& error) {
    double d = j.is_number() ? j.get<double>() : 0.0;
    // A float without a fraction counts as whole: 3.0 is read as 3, while 3.5 is refused.
    bool whole = j.is_number_integer() || (j.is_number_float() && std::floor(d) == d);
    // The range is tested as a double, before any cast, because converting an out-of-range double
    // to int is undefined. 2147483648 is refused here. A non-number has d at 0 but is already
    // stopped by `whole`.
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
    float value = j.get<float>();
    // A JSON number is parsed as a double, so 1e39 is valid there but becomes infinite as a float.
    if (!std::isfinite(value))
        return content::Fail(error, "wants a number a float can hold, got " + content::Describe(j));
    out = value;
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

bool FieldTraits<Quat>::Read(const nlohmann::json& j, Quat& out, const ResolveContext&, FieldError& error) {
    float n[4];
    size_t count = 0;
    // Three or four numbers are accepted, and the count alone decides the meaning: three are euler
    // degrees, four are quaternion components.
    if (!content::ReadNumbers(j, n, 3, 4, count, error))
        return content::Fail(
            error, "wants euler degrees [x, y, z] or a quaternion [x, y, z, w], got " + content::Describe(j));
    if (count == 3) {
        out = math::Euler(Vec3(n[0], n[1], n[2]));
        return true;
    }
    // The components are set by name because the file's order is x, y, z, w, while glm's
    // constructor by default takes w first.
    Quat q;
    q.x = n[0];
    q.y = n[1];
    q.z = n[2];
    q.w = n[3];
    float length = glm::length(q);
    // Written as a negated comparison so that a NaN length fails too. It also keeps the division
    // below away from zero.
    if (!(length > 1e-6f))
        return content::Fail(error, "quaternion " + content::Describe(j) + " has no length");
    // Stored at unit length, so the input needn't be normalised: [0, 0, 0, 2] has length 2 and
    // becomes [0, 0, 0, 1].
    out = q / length;
    return true;
}
// Four numbers are written, so reading them back takes the quaternion branch and never the euler
// one.
nlohmann::json FieldTraits<Quat>::Write(const Quat& q) {
    return nlohmann::json::array({q.x, q.y, q.z, q.w});
}

bool FieldTraits<Color>::Read(const nlohmann::json& j, Color& out, const ResolveContext&, FieldError& error) {
    const std::string wants = "wants [r, g, b], [r, g, b, a] in 0..1, \"#RRGGBB\" or \"#RRGGBBAA\", got ";
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Alpha starts at 1 and keeps that value when the text has six digits.
        float c[4] = {1, 1, 1, 1};
        // The length test comes first: it makes s[0] valid below and guarantees that the digits
        // come in pairs, so s[i + 2] stays inside the text.
        bool ok = s.size() == 7 || s.size() == 9;
        ok = ok && s[0] == '#';
        // Takes two digits at a time after the '#'. For "#FF8000" the pairs are 255, 128 and 0,
        // giving 1, about 0.502 and 0. A bad digit clears `ok`, which ends the loop, and the
        // half-filled array is thrown away.
        for (size_t i = 0; ok && i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            ok = hi >= 0 && lo >= 0;
            c[i / 2] = float(hi * 16 + lo) / 255.f;
        }
        if (!ok) return content::Fail(error, wants + content::Describe(j));
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    // The fourth entry stays 1 when three numbers are given, so such a colour is opaque.
    float n[4] = {1, 1, 1, 1};
    size_t count = 0;
    if (!content::ReadNumbers(j, n, 3, 4, count, error))
        return content::Fail(error, wants + content::Describe(j));
    // Values outside 0..1 are refused, not clamped, so a colour written as [255, 128, 0] is
    // reported.
    for (size_t i = 0; i < count; ++i)
        if (n[i] < 0.f || n[i] > 1.f) return content::Fail(error, wants + content::Describe(j));
    out = {n[0], n[1], n[2], n[3]};
    return true;
}
nlohmann::json FieldTraits<Color>::Write(const Color& c) {
    return nlohmann::json::array({c.r, c.g, c.b, c.a});
}

bool FieldTraits<AssetName>::Read(const nlohmann::json& j, AssetName& out, const ResolveContext&,
                                  FieldError& error) {
    // Null stands for no asset and clears the field. A text is taken as it is: the name isn't
    // looked up here, so an unknown one passes this read.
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
    // The path is normalised before the existence check, and the normalised form is what gets
    // stored.
    if (!content::NormalizeContentPath(path, normalized, message)) return content::Fail(error, message);
    // A checker in the context answers in place of the Assets root. Either way this asks for
    // existence alone; the template's own contents are not loaded until Get().
    bool exists = context.check ? context.check->TemplateExists(normalized, &message)
                                : Assets::Exists(normalized, &message);
    if (!exists) return content::Fail(error, message);
    out = TemplateRef(normalized);
    return true;
}
nlohmann::json FieldTraits<TemplateRef>::Write(const TemplateRef& v) {
    if (v.empty()) return nullptr;
    // The nested braces make a JSON object with one key, the same shape that Read accepts.
    return {{"template", v.path()}};
}

bool FieldTraits<Ref<GameObject>>::Read(const nlohmann::json& j, Ref<GameObject>& out,
                                        const ResolveContext& context, FieldError& error) {
    GameObject* object = nullptr;
    // No component type is asked for, hence the null argument; the resolver's result is the object
    // itself.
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
    // A transform is referred to through its object, and a reference that resolves to no object
    // gives an empty one.
    out = object ? object->transform() : nullptr;
    return true;
}
nlohmann::json FieldTraits<Ref<Transform>>::Write(const Ref<Transform>& v) {
    Transform* t = v.get();
    // Writes the path of the owning object, matching how Read finds the transform again.
    return content::PathOf(t ? t->gameObject() : nullptr);
}

// ---- template references

std::shared_ptr<const Template> TemplateRef::Get() const {
    if (path_.empty()) return nullptr;
    if (!loaded_) loaded_ = Assets::Load(path_);
    return loaded_;
}

}  // namespace wy
