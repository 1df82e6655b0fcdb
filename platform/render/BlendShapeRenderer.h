#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/MeshRenderer.h"

namespace wy {

// One named shape of a blend-shape mesh and how far it is applied, 0 to 100.
struct BlendShape {
    std::string name;
    float weight = 0.f;
    bool operator==(const BlendShape&) const = default;
};

// {"name": "open", "weight": 0}; the weight is optional and within 0..100.
template <>
struct FieldTraits<BlendShape> {
    static std::string Kind() { return "BlendShape"; }
    static bool Read(const nlohmann::json& j, BlendShape& out, const ResolveContext& context,
                     FieldError& error);
    static nlohmann::json Write(const BlendShape& shape) {
        return {{"name", shape.name}, {"weight", shape.weight}};
    }
};

// A mesh whose named shapes the renderer blends in by weight; the mesh file defines each shape's geometry.
class BlendShapeRenderer : public MeshRenderer {
    WY_COMPONENT_BASE(MeshRenderer)

public:
    std::vector<BlendShape> blendShapes;

    int blendShapeCount() const { return int(blendShapes.size()); }
    // -1 when the mesh has no shape of that name.
    int GetBlendShapeIndex(std::string_view name) const;
    // 0 for an index out of range (logged once).
    float GetBlendShapeWeight(int index) const;
    // Clamped to 0..100, as eased tweens overshoot.
    void SetBlendShapeWeight(int index, float weight);

    WY_COMPONENT(BlendShapeRenderer, 0, mesh, material, castShadows, receiveShadows, blendShapes)

private:
    bool InRange(int index) const;
};

}  // namespace wy
