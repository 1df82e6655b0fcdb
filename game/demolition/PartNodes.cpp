/*
 * Builds the JSON node for one building part and reads the two parameters, colour and mass, that
 * go into it. A generator runs the readers first and hands their results to PartNode, which checks
 * nothing itself.
 */
#include "game/demolition/PartNodes.h"

#include <cmath>

#include "platform/content/ContentError.h"
#include "platform/content/FieldTraits.h"

namespace game::parts {

namespace {
// A hair smaller than the part, so neighbours never count as touching before they come loose.
constexpr float kColliderFill = 0.98f;
}  // namespace

using nlohmann::json;

json PartNode(int index, const wy::Vec3& position, const wy::Vec3& size, const json& color, float mass) {
    return {
        {"name", "Part_" + std::to_string(index)},
        {"transform",
         {{"position", {position.x, position.y, position.z}}, {"scale", {size.x, size.y, size.z}}}},
        {"components",
         json::array({{{"type", "MeshRenderer"}, {"mesh", "cube"}, {"material", {{"color", color}}}},
                      {{"type", "BoxCollider"}, {"size", {kColliderFill, kColliderFill, kColliderFill}}},
                      {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", true}, {"mass", mass}},
                      {{"type", "Bricks"}}})}};
}

bool ReadColor(const json& value, json& out, std::string& error) {
    wy::Color c;
    wy::FieldError e;
    if (!wy::FieldTraits<wy::Color>::Read(value, c, wy::ResolveContext(), e)) {
        error = e.message;
        return false;
    }
    // Written only on success, so a failed read leaves the caller's value as it was.
    out = {c.r, c.g, c.b, c.a};
    return true;
}

bool ReadMass(const json& node, const char* generator, float& mass, std::string& error) {
    mass = 1.f;
    if (!node.contains("mass")) return true;
    const json& m = node["mass"];
    // The is_number test comes first because get<float> throws on a string. The negated comparison
    // also turns away NaN, and isfinite a number too large for a float, such as 1e39.
    if (!m.is_number() || !(m.get<float>() > 0.f) || !std::isfinite(m.get<float>())) {
        error = std::string(generator) + " mass wants a number above 0, got " + wy::content::Describe(m);
        return false;
    }
    mass = m.get<float>();
    return true;
}

}  // namespace game::parts
