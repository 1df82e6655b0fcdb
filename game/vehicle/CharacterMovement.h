#pragma once
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MaterialSlot.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/FloatingJoystick.h"

namespace game {

// A bulldozer driven straight from the joystick on its own rigid body, kept inside a box. It has a
// reverse gear (the back-pedal button or the S key) and a stage advance that opens the box forward.
class CharacterMovement : public wy::Component {
public:
    wy::Ref<wy::FloatingJoystick> variableJoystick;
    float RunSpeed = 0.f;
    float rotSpeed = 0.f;
    wy::Vec3 direction{0.f};
    float MaxY = 0.f;
    float MinY = 0.f;
    wy::Ref<wy::Rigidbody> rb;
    float MaxX = 0.f;
    float MinX = 0.f;
    float MaxZ = 0.f;
    float MinZ = 0.f;
    wy::Ref<wy::GameObject> DozerDemir;
    wy::Ref<wy::ParticleSystem> BoostEffect;
    wy::Ref<wy::AudioSource> EngineSound;
    bool IsMoving = false;
    wy::Vec3 FirstCameraOffset{0.f};
    bool GoBack = false;
    std::vector<std::string> EngineClip;  // [0] driving, [1] reversing
    wy::Ref<wy::MeshRenderer> LightRenderer;
    std::vector<wy::MaterialSlot> LightMaterials;  // [0] rear lights, [1] reversing lights

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // Moves the front boundary forward; once the bulldozer has crossed the old one, it is the back one.
    void AdvanceStage();
    void OnBackPedalDown();
    void OnBackPedalUp();

    static constexpr float kReverseSpeed = 5.f;

private:
    wy::Routine OpenNextStage();
    void SwitchGear(size_t gear);
    wy::Vec3 NextPosition() const;
    void MoveTo(wy::Vec3 position);

    WY_COMPONENT(CharacterMovement, 0, variableJoystick, RunSpeed, rotSpeed, direction, MaxY, MinY, rb, MaxX,
                 MinX, MaxZ, MinZ, DozerDemir, BoostEffect, EngineSound, IsMoving, FirstCameraOffset, GoBack,
                 EngineClip, LightRenderer, LightMaterials)
};

}  // namespace game
