/*
 * Trails a wagon behind a point by closing part of the gap each frame, with a separate,
 * rate-limited turn to the point's heading. OnEnable lifts it out of its parent so that the
 * parent's motion no longer carries it.
 */
#include "game/vehicle/UpgradedWagonAI.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "game/modes/VehicleFunctions.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

void UpgradedWagonAI::Start() {
    vehicleMovement = scene()->FindObjectOfType<VehicleMovement>();
    if (!Locomotive)
        wy::Log::Error("UpgradedWagonAI on " + gameObject()->name +
                       ": Locomotive is not set; the wagon stays put");
}

void UpgradedWagonAI::OnEnable() {
    // Once: enabled again later it would climb one more level of the scene each time.
    if (leftTree_) return;
    // Set even when there is no parent, so only the first enabling can ever move the wagon in the
    // tree.
    leftTree_ = true;
    wy::Transform* parent = transform()->parent();
    if (!parent) return;
    transform()->SetParent(parent->parent(), true);
}

void UpgradedWagonAI::Update() {
    if (!Locomotive) return;
    const float dt = wy::Time::deltaTime();
    const wy::Vec3 here = transform()->position();
    const wy::Vec3 there = Locomotive->position();
    const float distance = glm::distance(here, there);

    const bool driving = vehicleMovement && vehicleMovement->HasSpeed;
    // Only the turn depends on driving; the wagon still closes its gap after the vehicle stops or
    // while inside a building.
    if (driving && !VehicleFunctions::insideOfBuilding) {
        wy::Vec3 along = Locomotive->forward();
        along.y = 0.f;
        // A locomotive pointing straight up or down gives no heading to follow.
        if (glm::length(along) > 1e-4f)
            transform()->SetRotation(wy::math::RotateTowards(transform()->rotation(),
                                                             wy::math::LookRotation(along), dt * RotSpeed));
    }

    if (distance > kStandDistance) {
        // Speed 5 at 0.02 s closes a tenth of the gap. The cap at 1 keeps a long frame from
        // overshooting the point.
        const float share = std::min(1.f, std::max(0.f, Speed * dt));
        transform()->SetPosition(here + (there - here) * share);
    }
}

}  // namespace game
