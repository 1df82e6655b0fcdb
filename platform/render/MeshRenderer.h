#pragma once
#include <memory>

#include "platform/content/Reflection.h"
#include "platform/render/MaterialSlot.h"
#include "platform/render/MeshName.h"
#include "platform/scene/Component.h"

namespace wy {

// Draws a mesh at its transform with one material.
class MeshRenderer : public Component {
public:
    MeshName mesh;
    // `material()` gives this renderer its own copy; `sharedMaterial()` is what is drawn.
    MaterialSlot material;
    bool castShadows = true;
    bool receiveShadows = true;

    Material* sharedMaterial() const { return material.shared(); }
    void SetSharedMaterial(std::shared_ptr<Material> shared) { material.SetShared(std::move(shared)); }

    // The colour of its own material, so colour and fade tweens never touch a shared one.
    Color color() const { return sharedMaterial()->color(); }
    void SetColor(Color color) { material()->SetColor(color); }
    float alpha() const { return sharedMaterial()->alpha(); }
    void SetAlpha(float alpha) { material()->SetAlpha(alpha); }

    void OnEnable() override;
    void OnDisable() override;

    WY_COMPONENT(MeshRenderer, 0, mesh, material, castShadows, receiveShadows)
};

}  // namespace wy
