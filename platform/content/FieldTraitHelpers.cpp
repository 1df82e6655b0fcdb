/*
 * Gives the field readers and writers their common pieces. Refusals go through Fail, whose false
 * result a reader returns directly, usually with the offending value shown by Describe. Enums are
 * matched against the name and value table in EnumInfo, in both directions.
 */
#include "platform/content/Reflection.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// What every field kind shares: descriptions of values, failures, number lists, type names, enums.
namespace wy {
namespace {

std::string Demangled(const std::type_info& type) {
    int status = 0;
    // The demangler allocates the name with malloc, so it is released with free, which accepts
    // null after a failure. The raw name is the fallback.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

}  // namespace

std::string content::Describe(const nlohmann::json& value) {
    // With the default handler, dump throws on invalid UTF-8; replacing the bad bytes lets such a
    // value still appear in an error.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // 57 bytes plus the dots make 60.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

bool content::Fail(FieldError& error, std::string message) {
    error.message = std::move(message);
    return false;
}

// `out` needs room for maxCount floats. A refusal partway leaves earlier elements written, so
// callers should use it only on success.
bool content::ReadNumbers(const nlohmann::json& j, float* out, size_t minCount, size_t maxCount,
                          size_t& count, FieldError& error) {
    std::string wanted = minCount == maxCount ? std::to_string(minCount)
                                              : std::to_string(minCount) + " to " + std::to_string(maxCount);
    bool ok = j.is_array() && j.size() >= minCount && j.size() <= maxCount &&
              std::all_of(j.begin(), j.end(), [](const nlohmann::json& v) { return v.is_number(); });
    if (!ok) return Fail(error, "wants a list of " + wanted + " numbers, got " + Describe(j));
    count = j.size();
    for (size_t i = 0; i < count; ++i) {
        out[i] = j[i].get<float>();
        // A JSON number such as 1e39 is valid but becomes infinity as a float.
        if (!std::isfinite(out[i]))
            return Fail(error,
                        "wants numbers a float can hold, got " + Describe(j[i]) + " in " + Describe(j));
    }
    return true;
}

std::string content::ComponentTypeName(const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::Find(std::type_index(type))) return info->name();
    if (type == typeid(Component)) return "Component";
    return Demangled(type);
}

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
    // Only listed integers are accepted, so a combination of flags without a name of its own is
    // refused, and so is 1.0, which JSON holds as a float.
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

nlohmann::json content::WriteEnum(const EnumInfo& info, long long value) {
    // When two names share a value, the first one listed is written; it reads back as the same
    // value.
    for (auto& [name, v] : info.values)
        if (v == value) return name;
    return value;
}

}  // namespace wy
