/*
 * Turns trigger contacts with objects tagged "Building" into the start and end of a demolition.
 * Entry stores the building and passes it to the demolish control and the vehicle, each further
 * contact renews the vehicle's breaking state with the stored building, and exit frees the vehicle
 * and ends the demolition.
 */
#include "game/demolition/BuildingCollisionControl.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace game {

namespace {

// Null means either an untagged object, which is normal and silent, or a tagged one without the
// component, which is logged.
BuildingPartedCollision* BuildingOf(wy::Collider& other) {
    if (!other.gameObject()->CompareTag("Building")) return nullptr;
    auto* building = other.GetComponent<BuildingPartedCollision>();
    if (!building)
        wy::Log::ErrorOnce("BuildingCollisionControl." + other.gameObject()->name,
                           "BuildingCollisionControl: \"" + other.transform()->Path() +
                               "\" is tagged Building but has no BuildingPartedCollision");
    return building;
}

}  // namespace

void BuildingCollisionControl::OnTriggerEnter(wy::Collider& other) {
    BuildingPartedCollision* building = BuildingOf(other);
    if (!building) return;
    wy::Log::Debug("BUILDING!");
    interactedBuilding = building;
    if (demolishControl) demolishControl->DemolishStarted(building);
    if (vehicleMovement) vehicleMovement->SetMovementStateToBreak(building, MovementState::Demolish);
}

void BuildingCollisionControl::OnTriggerStay(wy::Collider& other) {
    if (!other.gameObject()->CompareTag("Building")) return;
    if (vehicleMovement)
        vehicleMovement->SetMovementStateToBreak(interactedBuilding.get(), MovementState::Demolish);
}

// A collapsing building moves its box collider far away, so contact can end without the vehicle
// driving off.
void BuildingCollisionControl::OnTriggerExit(wy::Collider& other) {
    if (!other.gameObject()->CompareTag("Building")) return;
    if (vehicleMovement) vehicleMovement->movementState = MovementState::Free;
    if (demolishControl) demolishControl->DemolishEnded();
}

}  // namespace game
