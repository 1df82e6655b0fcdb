#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace wy {

enum class NavSourceKind { Walkable, Obstacle };
WY_ENUM(NavSourceKind, Walkable, Obstacle)

// A box that navigation surfaces above it in the hierarchy build from: a walkable box gives ground (its
// upward face), an obstacle box makes its footprint unwalkable from below its base to above its top.
class NavMeshSource : public Component {
public:
    NavSourceKind kind = NavSourceKind::Walkable;
    Vec3 center{0.f};  // in the object's local space
    Vec3 size{1.f};

    WY_COMPONENT(NavMeshSource, 0, kind, center, size)
};

}  // namespace wy
