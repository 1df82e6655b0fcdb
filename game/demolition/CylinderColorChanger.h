#pragma once
#include <memory>

#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace game {

// Fades the breaker's cylinder towards its breaking colour while demolishing and back afterwards.
class CylinderColorChanger : public wy::Component {
public:
    wy::Ref<wy::GameObject> cylinder;
    // Shared with the cylinder's renderer, so a destroyed cylinder leaves nothing dangling.
    std::shared_ptr<wy::Material> cylinderMaterial;
    wy::Color targetColor;
    bool breakingState = false;
    wy::Color defaultColor;

    void Start() override;
    void Update() override;

    void ChangeColor(bool isBreaking);

    WY_COMPONENT(CylinderColorChanger, 0, cylinder, targetColor, breakingState, defaultColor)
};

}  // namespace game
