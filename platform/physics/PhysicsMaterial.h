#pragma once
#include <nlohmann/json.hpp>

#include "platform/content/FieldTraits.h"

namespace wy {

// How a collider's surface meets another's. Bullet multiplies the two sides' values for each contact, so
// a 0 on either side wins; content shares one material across many parts through a template.
struct PhysicsMaterial {
    float friction = 0.5f;  // Bullet's own default
    float bounce = 0.f;     // restitution: 0 stops dead, 1 gives the speed back
    bool operator==(const PhysicsMaterial&) const = default;
};

// {"friction": 0.8, "bounce": 0.1}; either may be left out.
template <>
struct FieldTraits<PhysicsMaterial> {
    static std::string Kind() { return "PhysicsMaterial"; }
    static bool Read(const nlohmann::json& j, PhysicsMaterial& out, const ResolveContext& context,
                     FieldError& error);
    static nlohmann::json Write(const PhysicsMaterial& value);
};

}  // namespace wy
