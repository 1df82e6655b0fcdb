/*
 * Turns the current game state into one goal each frame and poses two scene objects to show it.
 * LateUpdate gathers the inputs, asks FindGoal for a goal, then aims the arrow with WayTowards and
 * sets the pin over the goal. The scene search behind the base's places is cached until the loaded
 * level changes, while the goal is chosen afresh each frame. Both marks are hidden through the
 * same Show call when there is no goal.
 */
#include "game/guide/GoalMarker.h"

#include "game/modes/VehicleModeChanger.h"

#include <cmath>

#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/demolition/DemolishControl.h"
#include "game/items/StackControl.h"
#include "game/modes/VehicleModeChanger.h"
#include "game/vehicle/VehicleMovement.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMeshRegistry.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"

namespace game {

namespace {

// Kinds without a case of their own (the gate, the base, pads, the exchange) share the gold
// default.
wy::Color ColorOf(Goal::Kind kind) {
    switch (kind) {
        case Goal::Kind::Building:
            return {1.f, 0.55f, 0.15f, 1.f};
        case Goal::Kind::Site:
            return {0.3f, 0.9f, 0.4f, 1.f};
        case Goal::Kind::Stash:
        case Goal::Kind::Pickup:
            return {0.3f, 0.75f, 1.f, 1.f};
        case Goal::Kind::PartBuilt:
            return {0.75f, 0.5f, 1.f, 1.f};
        default:
            return {1.f, 0.85f, 0.2f, 1.f};
    }
}

// An unassigned mark is skipped. Hiding returns before the renderer search, so only a visible mark
// pays for its recolouring.
void Show(wy::Transform* t, bool shown, wy::Color color) {
    if (!t) return;
    t->gameObject()->SetActive(shown);
    if (!shown) return;
    for (wy::MeshRenderer* r : t->gameObject()->GetComponentsInChildren<wy::MeshRenderer>())
        r->SetColor(color);
}

}  // namespace

// The way to drive, not the bird's line: towards the first turn of the navigation path when there is one
// (through the gate, round a wall), else straight at the goal.
wy::Vec3 GoalMarker::WayTowards(wy::Vec3 from, wy::Vec3 goal, wy::Vec3 straight) {
    std::vector<wy::Vec3> corners;
    auto& registry = scene()->Service<wy::NavMeshRegistry>();
    // Only Invalid falls back to the straight line; with any other status the corners found are
    // followed.
    if (registry.CalculatePath(from, goal, corners) == wy::NavPathStatus::Invalid) return straight;
    for (const wy::Vec3& c : corners) {
        wy::Vec3 d = c - from;
        d.y = 0.f;
        // Corners within 0.6 on the ground are passed over, since one at the vehicle's own
        // position gives no usable direction. From the origin, corners (0.3, 0, 0) and (4, 0, 3)
        // give (0.8, 0, 0.6).
        if (glm::length(d) > 0.6f) return d / glm::length(d);
    }
    return straight;
}

void GoalMarker::LateUpdate() {
    clock_ += wy::Time::deltaTime();
    GameManager* hub = GameManager::instance.get();
    LevelManager* manager = hub ? hub->levelManager.get() : nullptr;
    wy::Transform* vehicle = manager ? manager->playerTransform.get() : nullptr;
    // Cleared first, so a frame without a manager or vehicle ends with kind None and both marks
    // hidden.
    goal_ = {};
    if (manager && vehicle) {
        // The flag covers the first frame: with no level loaded both sides are null and equal, and
        // the places would otherwise not be gathered.
        if (!placesGathered_ || placesLevel_.get() != manager->loadedLevel.get()) {
            places_ = GoalPlaces::Gather(*scene());
            placesLevel_ = manager->loadedLevel;
            placesGathered_ = true;
        }
        GoalInputs in;
        in.manager = manager;
        in.level = manager->playedLevel();
        in.stack = hub->stackControl.get();
        in.places = &places_;
        in.vehicle = vehicle->position();
        VehicleMovement* movement = manager->movementReference.get();
        // Without a breaker the power is 0, so a building of difficulty 1 or more counts as too
        // hard.
        in.demolishPower =
            movement && movement->demolishControl ? movement->demolishControl->demolishPower : 0;
        const VehicleModeChanger* wagon = movement ? movement->GetComponent<VehicleModeChanger>() : nullptr;
        in.rubble = wagon ? wagon->StackCounter() : 0;
        goal_ = FindGoal(in);
    }
    const bool any = goal_.kind != Goal::Kind::None;
    const wy::Vec3 here = vehicle ? vehicle->position() : wy::Vec3(0.f);
    wy::Vec3 to = goal_.position - here;
    to.y = 0.f;
    const float distance = glm::length(to);
    const bool reached = distance < GoalReachedDistance(goal_.kind);
    const wy::Color color = ColorOf(goal_.kind);

    Show(arrow.get(), any && !reached, color);
    if (arrow && any && !reached) {
        // Dividing by distance relies on the reached distance being above zero: a vehicle exactly
        // on the goal then counts as there and never gets here.
        wy::Vec3 dir = WayTowards(here, goal_.position, to / distance);
        // A gentle push and pull along its way, so it reads as "this way".
        float nudge = 0.25f * std::sin(clock_ * 5.f);
        // With the default distance of 5.2 the arrow swings between 4.95 and 5.45 from the
        // vehicle.
        arrow->SetPosition(here + dir * (arrowDistance + nudge) + wy::Vec3(0.f, 0.12f, 0.f));
        arrow->SetRotation(wy::math::LookRotation(dir));
    }
    // The pin stays up once the goal is reached, unlike the arrow. A Base goal gets none: its
    // position is just a spot near the gate, or the vehicle itself.
    const bool pinShown = any && goal_.kind != Goal::Kind::Base;
    Show(pin.get(), pinShown, color);
    if (pin && pinShown) {
        pin->SetPosition(goal_.position + wy::Vec3(0.f, pinHeight + 0.5f * std::sin(clock_ * 3.f), 0.f));
        pin->SetRotation(glm::angleAxis(clock_ * 1.5f, wy::Vec3(0.f, 1.f, 0.f)));
    }
}

}  // namespace game
