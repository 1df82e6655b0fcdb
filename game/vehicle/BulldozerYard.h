#pragma once
#include <vector>

#include "game/vehicle/BackPedal.h"
#include "game/vehicle/CharacterMovement.h"
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace game {

// The scene events of a bulldozer yard, on the trigger at its front boundary: at the start it hands
// the reverse button its bulldozer; when the bulldozer drives into the trigger, the next stage opens
// (its barrier goes, the camera rises to show it) and the trigger moves on to the new front boundary.
// A barrier comes back once the bulldozer is past it, where the bulldozer can no longer return.
class BulldozerYard : public wy::Component {
public:
    wy::Ref<game::CharacterMovement> mover;
    wy::Ref<game::BackPedal> backPedal;
    std::vector<wy::Ref<wy::GameObject>> barriers;  // one a stage, at its front boundary
    wy::Vec3 revealOffset{0.f};                     // camera offset while a new stage is shown
    int stagesOpened = 0;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(wy::Collider& other) override;

private:
    int barriersBack_ = 0;
    std::vector<float> openedFronts_;

    WY_COMPONENT(BulldozerYard, 0, mover, backPedal, barriers, revealOffset, stagesOpened)
};

}  // namespace game
