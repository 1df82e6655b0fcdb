#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/nav/NavBounds.h"
#include "platform/nav/NavMeshSource.h"

namespace wy {

class GameObject;

// One navigation source in world space, whatever component it came from.
struct NavShape {
    NavSourceKind kind = NavSourceKind::Walkable;
    std::vector<Vec3> triangles;  // walkable ground, three corners each, wound to face up
    std::vector<Vec2> footprint;  // obstacle outline in x/z, convex, counter-clockwise
    NavBounds bounds;
};

// The world-space shape of a source box under `localToWorld`.
NavShape MakeBoxShape(NavSourceKind kind, const Mat4& localToWorld, const Vec3& center, const Vec3& size);

// The shapes of the enabled sources on `root` and its active descendants, in hierarchy order. Other kinds
// of sources (colliders) join here.
void GatherNavShapes(const GameObject& root, std::vector<NavShape>& out);

}  // namespace wy
