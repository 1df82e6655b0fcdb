/*
 * Converts a surface material to and from JSON, checking keys, types and ranges on the way in.
 */
#include "platform/physics/PhysicsMaterial.h"

#include <cmath>
#include <string>

namespace wy {

bool FieldTraits<PhysicsMaterial>::Read(const nlohmann::json& j, PhysicsMaterial& out, const ResolveContext&,
                                        FieldError& error) {
    if (!j.is_object())
        return content::Fail(error, "wants {\"friction\": F, \"bounce\": B}, got " + content::Describe(j));
    // Keys are read into a copy, so a key left out keeps the value the caller passed in, and a
    // failure on the second key doesn't leave the first one applied.
    PhysicsMaterial read = out;
    for (const auto& [key, value] : j.items()) {
        float* field = key == "friction" ? &read.friction : key == "bounce" ? &read.bounce : nullptr;
        if (!field) return content::Fail(error, "unknown key \"" + key + "\" (friction, bounce)");
        // Set before the value checks so that their errors point at the key; cleared once every
        // key has passed.
        error.pointer = "/" + key;
        if (!value.is_number())
            return content::Fail(error, "wants a number, got " + content::Describe(value));
        float v = value.get<float>();
        float most = field == &read.bounce ? 1.f : 10.f;  // Bullet clamps combined friction to 10
        // 1.5 passes as friction but fails as bounce. NaN would slip through both comparisons,
        // hence isfinite.
        if (!std::isfinite(v) || v < 0.f || v > most)
            return content::Fail(
                error, "wants 0 to " + std::to_string(int(most)) + ", got " + content::Describe(value));
        *field = v;
    }
    error.pointer.clear();
    out = read;
    return true;
}

nlohmann::json FieldTraits<PhysicsMaterial>::Write(const PhysicsMaterial& value) {
    return {{"friction", value.friction}, {"bounce", value.bounce}};
}

}  // namespace wy
