#pragma once
#include "game/vehicle/VehicleMovement.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace game {

// The extra wagon of the wagon upgrade: it leaves the vehicle's tree and trails a point behind a car
// of the train, so it swings round behind on turns instead of turning rigidly with the vehicle.
class UpgradedWagonAI : public wy::Component {
public:
    wy::Ref<wy::Transform> Locomotive;
    float Speed = 0.f;     // share of the distance closed per second
    float RotSpeed = 0.f;  // degrees per second
    wy::Ref<game::VehicleMovement> vehicleMovement;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    // Nearer than this to its point the wagon stands still.
    static constexpr float kStandDistance = 0.5f;

private:
    bool leftTree_ = false;

    WY_COMPONENT(UpgradedWagonAI, 0, Locomotive, Speed, RotSpeed, vehicleMovement)
};

}  // namespace game
