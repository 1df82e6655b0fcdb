#pragma once
#include "game/demolition/BuildingPartedCollision.h"
#include "game/demolition/DemolishControl.h"
#include "game/vehicle/VehicleMovement.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

// The vehicle's building detector: a trigger volume that starts and ends demolitions by the "Building" tag.
class BuildingCollisionControl : public wy::Component {
public:
    wy::Ref<DemolishControl> demolishControl;
    wy::Ref<VehicleMovement> vehicleMovement;
    wy::Ref<BuildingPartedCollision> interactedBuilding;

    void OnTriggerEnter(wy::Collider& other) override;
    void OnTriggerStay(wy::Collider& other) override;
    void OnTriggerExit(wy::Collider& other) override;

    WY_COMPONENT(BuildingCollisionControl, 0, demolishControl, vehicleMovement, interactedBuilding)
};

}  // namespace game
