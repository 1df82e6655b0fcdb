/*
 * Reads blend shapes from JSON and gives access to their weights by index. Reading is strict,
 * refusing unknown keys and weights outside the range, while setting a weight at run time clamps
 * it. Both weight accessors pass through InRange, so the -1 from a failed name lookup is logged
 * and otherwise harmless: it reads as 0 and sets nothing.
 */
#include "platform/render/BlendShapeRenderer.h"

#include <algorithm>

#include "platform/content/ContentError.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace wy {

bool FieldTraits<BlendShape>::Read(const nlohmann::json& j, BlendShape& out, const ResolveContext&,
                                   FieldError& error) {
    // The order matters: looking up the key needs an object, and get<std::string> needs a string.
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() ||
        j["name"].get<std::string>().empty())
        return content::Fail(error,
                             "wants {\"name\": \"shape\", \"weight\": 0..100}, got " + content::Describe(j));
    // Filled aside and moved to out at the end, so a failed read leaves out unchanged.
    BlendShape shape{j["name"].get<std::string>()};
    for (auto& [key, value] : j.items()) {
        if (key == "name") continue;
        if (key != "weight") {
            error.pointer = "/" + content::PointerStep(key);
            return content::Fail(error, "a blend shape has no key \"" + key + "\" (name, weight)");
        }
        if (!value.is_number() || value.get<float>() < 0.f || value.get<float>() > 100.f) {
            error.pointer = "/weight";
            return content::Fail(error, "weight wants a number in 0..100, got " + content::Describe(value));
        }
        shape.weight = value.get<float>();
    }
    out = std::move(shape);
    return true;
}

int BlendShapeRenderer::GetBlendShapeIndex(std::string_view name) const {
    // With duplicate names the first one wins.
    for (size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == name) return int(i);
    return -1;
}

bool BlendShapeRenderer::InRange(int index) const {
    if (index >= 0 && index < blendShapeCount()) return true;
    std::string where = transform()->Path();
    // The key holds both path and index, so another bad index on the same object counts as a
    // separate error.
    Log::ErrorOnce("BlendShapeRenderer index " + where + "#" + std::to_string(index),
                   "BlendShapeRenderer on \"" + where + "\": no blend shape " + std::to_string(index) +
                       " (it has " + std::to_string(blendShapeCount()) + ")");
    return false;
}

float BlendShapeRenderer::GetBlendShapeWeight(int index) const {
    return InRange(index) ? blendShapes[size_t(index)].weight : 0.f;
}

void BlendShapeRenderer::SetBlendShapeWeight(int index, float weight) {
    if (InRange(index)) blendShapes[size_t(index)].weight = std::clamp(weight, 0.f, 100.f);
}

}  // namespace wy
