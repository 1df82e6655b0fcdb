#include "game/vehicle/CameraFollow.h"

#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace game {

namespace {

// Turns the direction from the origin by a fraction of the angle between the two points and blends
// the distance linearly.
wy::Vec3 SlerpPositions(const wy::Vec3& from, const wy::Vec3& to, float t) {
    const float fromLength = glm::length(from);
    const float toLength = glm::length(to);
    if (fromLength < 1e-6f || toLength < 1e-6f) return from + (to - from) * t;
    const wy::Vec3 a = from / fromLength;
    const wy::Vec3 b = to / toLength;
    const float cosAngle = std::clamp(glm::dot(a, b), -1.f, 1.f);
    const float angle = std::acos(cosAngle);
    const float length = fromLength + (toLength - fromLength) * t;
    if (angle < 1e-5f) return glm::normalize(a + (b - a) * t) * length;
    wy::Vec3 axis = glm::cross(a, b);
    if (glm::length(axis) < 1e-6f) {
        // Opposite directions: any axis square to them turns one into the other.
        axis = glm::cross(a, std::abs(a.x) < 0.9f ? wy::Vec3(1, 0, 0) : wy::Vec3(0, 1, 0));
    }
    const wy::Quat turn = glm::angleAxis(angle * t, glm::normalize(axis));
    return glm::normalize(turn * a) * length;
}

}  // namespace

wy::GameObject* CameraFollow::Target() {
    if (!target) target = scene()->FindWithTag("Player");
    return target.get();
}

void CameraFollow::Start() {
    Confetti = nullptr;
    for (wy::Transform* child : transform()->children()) {
        if (auto* particles = child->gameObject()->GetComponentInChildren<wy::ParticleSystem>()) {
            Confetti = particles;
            break;
        }
    }
}

void CameraFollow::LateUpdate() {
    wy::GameObject* followed = Target();
    if (!followed) return;
    const wy::Vec3 desired = followed->transform()->position() + Offset;
    const float t = wy::math::Clamp01(lerpSpeed * wy::Time::deltaTime());
    transform()->SetPosition(t >= 1.f ? desired : SlerpPositions(transform()->position(), desired, t));
}

void CameraFollow::SetDefaultTarget() {
    target = scene()->FindWithTag("Player");
}

void CameraFollow::ZoomIn() {
    Offset = zoomIn;
}

void CameraFollow::ZoomOut() {
    Offset = zoomOut;
}

void CameraFollow::Introduce(const char* key, const wy::Ref<wy::GameObject>& place) {
    const std::string name = key;
    if (wy::Prefs::HasKey(name)) return;
    target = place;
    wy::Prefs::SetInt(name, 1);
    Invoke(&CameraFollow::SetDefaultTarget, 3.f);
}

void CameraFollow::SetTargetToDrill() {
    Introduce("DrillIntroduced", drillTarget);
}
void CameraFollow::SetTargetToCementBuildPoint() {
    Introduce("CementIntroduced", cementTarget);
}
void CameraFollow::SetTargetToGrassBuildPoint() {
    Introduce("GrassIntroduced", grassTarget);
}
void CameraFollow::SetTargetToWoodBuildPoint() {
    Introduce("WoodIntroduced", woodTarget);
}
void CameraFollow::SetTargetToSellArea() {
    Introduce("SellIntroduced", sellTarget);
}
void CameraFollow::SetTargetToUpgradeCenter() {
    Introduce("UpgradeIntroduced", upgradeTarget);
}

}  // namespace game
