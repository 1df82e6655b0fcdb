#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace game {

// The game camera: follows its target at an offset after every other update, and flies once per
// install to each place the player first needs to learn about.
class CameraFollow : public wy::Component {
public:
    wy::Ref<wy::GameObject> grassTarget;
    wy::Ref<wy::GameObject> cementTarget;
    wy::Ref<wy::GameObject> woodTarget;
    wy::Ref<wy::GameObject> sellTarget;
    wy::Ref<wy::GameObject> upgradeTarget;
    wy::Ref<wy::GameObject> drillTarget;
    int myVar = 0;
    wy::Ref<wy::GameObject> target;
    wy::Vec3 zoomIn{0.f};
    wy::Vec3 zoomOut{0.f};
    float lerpSpeed = 1.f;
    wy::Vec3 Offset{0.f};
    // Look-ahead: the camera leads the vehicle by its velocity times this, at most `maxLookAhead`
    // metres, so what lies ahead at driving speed is on screen before the vehicle reaches it.
    float lookAheadSeconds = 0.f;
    float maxLookAhead = 0.f;
    wy::Ref<wy::ParticleSystem> Confetti;

    int MyProperty() const { return myVar; }
    void SetMyProperty(int value) { myVar = value; }
    // The follow target, falling back to the object tagged "Player" when unset or destroyed.
    wy::GameObject* Target();
    void SetTarget(wy::GameObject* value) { target = value; }

    void Start() override;
    void LateUpdate() override;

    void SetDefaultTarget();
    void ZoomIn();
    void ZoomOut();
    void SetTargetToDrill();
    void SetTargetToCementBuildPoint();
    void SetTargetToGrassBuildPoint();
    void SetTargetToWoodBuildPoint();
    void SetTargetToSellArea();
    void SetTargetToUpgradeCenter();

private:
    wy::Vec3 LookAhead(wy::GameObject& followed);
    wy::Ref<wy::GameObject> leadOf_;  // whose velocity `lead_` follows
    wy::Vec3 lastTargetPosition_{0.f};
    wy::Vec3 lead_{0.f};
    WY_RUNTIME_STATE(CameraFollow, leadOf_)
    void Introduce(const char* key, const wy::Ref<wy::GameObject>& place);

    WY_COMPONENT(CameraFollow, 0, grassTarget, cementTarget, woodTarget, sellTarget, upgradeTarget,
                 drillTarget, myVar, target, zoomIn, zoomOut, lerpSpeed, Offset, Confetti, lookAheadSeconds,
                 maxLookAhead)
};

}  // namespace game
