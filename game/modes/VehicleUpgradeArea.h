#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace game {

class UpgradeArea;

// The pad of the vehicle upgrade area: its panel shows while the vehicle stands on it.
class VehicleUpgradeArea : public wy::Component {
public:
    wy::Ref<wy::GameObject> upgradeUI;
    wy::Ref<game::UpgradeArea> upgradeArea;

    void Start() override;
    void OnTriggerEnter(wy::Collider& other) override;
    void OnTriggerExit(wy::Collider& other) override;

    WY_RUNTIME_STATE(VehicleUpgradeArea, upgradeArea)
    WY_COMPONENT_DECLARE(VehicleUpgradeArea, 0)
};

}  // namespace game
