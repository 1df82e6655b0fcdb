/*
 * Eases the camera each frame towards the target's position plus Offset and a lead taken from the
 * target's own motion. Introductions only swap the target for three seconds and zooms only change
 * Offset, so both reach the screen through the same easing in LateUpdate.
 */
#include "game/vehicle/CameraFollow.h"

#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace game {

wy::GameObject* CameraFollow::Target() {
    // The object found is kept in `target`, so the tag search runs again only while that reference
    // is empty.
    if (!target) target = scene()->FindWithTag("Player");
    return target.get();
}

void CameraFollow::Start() {
    Confetti = nullptr;
    // The first child with a particle system on or below it wins; with none, Confetti stays null.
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
    const wy::Vec3 desired = followed->transform()->position() + Offset + LookAhead(*followed);
    // The share of the gap closed this frame: lerpSpeed 3 at 0.02 s gives 0.06. A share of 1 or
    // more lands on the point exactly.
    const float t = wy::math::Clamp01(lerpSpeed * wy::Time::deltaTime());
    transform()->SetPosition(t >= 1.f ? desired : wy::math::Slerp(transform()->position(), desired, t));
}

wy::Vec3 CameraFollow::LookAhead(wy::GameObject& followed) {
    const wy::Vec3 now = followed.transform()->position();
    const float dt = wy::Time::deltaTime();
    if (leadOf_.get() != &followed || dt <= 0.f) {
        // A new target (an introduction, or back to the vehicle) starts without a lead.
        leadOf_ = &followed;
        // Stored on a reset too, or the jump between two targets would count as one frame's
        // velocity.
        lastTargetPosition_ = now;
        lead_ = wy::Vec3(0.f);
        return lead_;
    }
    wy::Vec3 velocity = (now - lastTargetPosition_) / dt;
    lastTargetPosition_ = now;
    velocity.y = 0.f;
    wy::Vec3 wanted = velocity * lookAheadSeconds;
    const float length = glm::length(wanted);
    // Scaled as a whole so the direction survives: with a limit of 3, (6, 0, 8) has length 10 and
    // becomes (1.8, 0, 2.4).
    if (length > maxLookAhead) wanted *= maxLookAhead / length;
    // Eased, so a turn or a stop swings the view round instead of jerking it.
    lead_ += (wanted - lead_) * wy::math::Clamp01(2.f * dt);
    return lead_;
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
    // A place with nothing built on it yet would show an empty base, away from the vehicle: the
    // introduction waits, unspent, until there is something to see.
    if (!place || place->GetComponentsInChildren<wy::MeshRenderer>().empty()) {
        wy::Log::ErrorOnce(std::string("CameraFollow.") + key,
                           std::string("CameraFollow: ") + key + " waits: its place shows nothing yet");
        return;
    }
    target = place;
    // The key is spent as the visit begins, so further calls with it return at the top and cannot
    // restart the timer.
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
// VehicleMovement reads this same key to choose how its upgrade warning is armed again, so the two
// strings must stay equal.
void CameraFollow::SetTargetToUpgradeCenter() {
    Introduce("UpgradeIntroduced", upgradeTarget);
}

}  // namespace game
