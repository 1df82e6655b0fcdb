#pragma once
#include "platform/core/Math.h"

namespace game {

class BuildingPartedCollision;

// Where a building's surface is for the vehicle: the box of its detection volume, on the ground plane.
// Returns the flat distance from `point` to that box (0 inside) and, in `inward`, the unit direction
// from the point into the building.
float DistanceToBuilding(const BuildingPartedCollision& building, wy::Vec3 point, wy::Vec2& inward);

// The joystick's push with its part into the building taken out once the vehicle's centre is within
// `reach` of the surface: the vehicle stops at the wall while the breaker works, and may still slide
// along it or back away.
wy::Vec2 HoldAtSurface(const BuildingPartedCollision& building, wy::Vec3 vehicle, wy::Vec2 push, float reach);

}  // namespace game
