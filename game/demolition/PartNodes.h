#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace game::parts {

// One loose-able part as a template node: a kinematic box body with a Bricks component, the shape the
// building generators share.
nlohmann::json PartNode(int index, const wy::Vec3& position, const wy::Vec3& size,
                        const nlohmann::json& color, float mass);

// A colour parameter as a node's colour value; false with the reason in `error`.
bool ReadColor(const nlohmann::json& value, nlohmann::json& out, std::string& error);

// The "mass" parameter (1 when absent); false with the reason in `error`.
bool ReadMass(const nlohmann::json& node, const char* generator, float& mass, std::string& error);

}  // namespace game::parts
