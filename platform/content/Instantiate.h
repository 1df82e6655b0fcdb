#pragma once
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/Template.h"
#include "platform/core/Math.h"

namespace wy {
class GameObject;
class Scene;
class Transform;
}  // namespace wy

namespace wy::content {

struct Pose {
    Vec3 position;
    Quat rotation;
};

// Builds every root of `source` under `parent` as one tree and wakes it. A reference that finds nothing
// leaves its field empty, is logged and appended to `errors`. `pose`, when given, places the first root.
std::vector<GameObject*> InstantiateRoots(Scene& scene, const Template& source, const Pose* pose,
                                          Transform* parent, std::vector<ContentError>* errors);

}  // namespace wy::content
