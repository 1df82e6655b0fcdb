/*
 * Measures the flat distance from a point to a building's box and uses it to trim a vehicle's push
 * at the wall.
 */
#include "game/vehicle/BuildingSurface.h"

#include <algorithm>
#include <cmath>

#include "game/demolition/BuildingPartedCollision.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Transform.h"

namespace game {

float DistanceToBuilding(const BuildingPartedCollision& building, wy::Vec3 point, wy::Vec2& inward) {
    const wy::Transform* t = building.transform();
    // Without a box collider the building counts as a unit cube round its own origin.
    wy::Vec3 center(0.f), half(0.5f);
    if (const wy::BoxCollider* box = building.boxCollider.get()) {
        center = box->center;
        half = box->size.get() * 0.5f;
    }
    const wy::Vec3 local = t->InverseTransformPoint(point) - center;
    const wy::Vec3 nearest = center + glm::clamp(local, -half, half);
    wy::Vec3 to = t->TransformPoint(nearest) - point;
    to.y = 0.f;
    float distance = glm::length(to);
    if (distance < 1e-4f) {  // inside the box: into it means towards its middle
        to = t->TransformPoint(center) - point;
        to.y = 0.f;
        distance = 0.f;
    }
    const float length = glm::length(to);
    // At the very middle there is no direction to give; the zero vector makes HoldAtSurface leave
    // the push whole.
    inward = length > 1e-4f ? wy::Vec2(to.x, to.z) / length : wy::Vec2(0.f);
    return distance;
}

wy::Vec2 HoldAtSurface(const BuildingPartedCollision& building, wy::Vec3 vehicle, wy::Vec2 push,
                       float reach) {
    wy::Vec2 inward;
    if (DistanceToBuilding(building, vehicle, inward) > reach) return push;
    // A push of (0.6, 0.8) with inward (0, 1) gives 0.8 and leaves (0.6, 0), a slide along the
    // wall.
    const float into = glm::dot(push, inward);
    return into > 0.f ? push - inward * into : push;
}

}  // namespace game
