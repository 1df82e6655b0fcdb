#include "game/vehicle/CameraFollow.h"

#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace game {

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
    transform()->SetPosition(t >= 1.f ? desired : wy::math::Slerp(transform()->position(), desired, t));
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
