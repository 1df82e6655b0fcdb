#pragma once
#include "platform/core/Math.h"

namespace wy {
class GameObject;
class Scene;
class Transform;
}  // namespace wy

namespace game {

// A flat, unlit-looking box for the guides drawn on the ground: no collider, no shadow.
wy::GameObject* AddGroundMark(wy::Scene& scene, wy::Transform* parent, const char* name,
                              wy::Vec3 localPosition, wy::Vec3 localScale, wy::Color color);

}  // namespace game
