/*
 * Forwards each operation on a field to its stored functions, and turns a refusal into one message
 * with the field's name, its kind and the place inside the value. The pointer itself stays
 * unchanged for callers that need the place separately.
 */
#include "platform/content/Reflection.h"

// Reading and writing one registered field, with errors that name the field and where in the value.
namespace wy {
namespace {

// "/2/childrenOf" becomes "[2][childrenOf]"; an empty pointer adds nothing.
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

}  // namespace

nlohmann::json FieldInfo::Get(const Component& component) const {
    return get_(component);
}

// Always returns false, so it can follow `||` and run only after a refusal. It wraps the message
// in place, so it must run once per failure.
bool FieldInfo::Refused(FieldError& error) const {
    error.message =
        "field \"" + name_ + "\" (" + kind() + ")" + Bracketed(error.pointer) + ": " + error.message;
    return false;
}

bool FieldInfo::Set(Component& component, const nlohmann::json& value, const ResolveContext& context,
                    FieldError& error) const {
    return set_(component, value, context, error) || Refused(error);
}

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

}  // namespace wy
