/*
 * Leads one trigger from boundary to boundary as the mover enters it. Each entry records the old
 * front and drops that stage's barrier before the mover's box is extended. Update later puts the
 * barriers back in the same order, once the mover's MinZ has caught up with each recorded front.
 */
#include "game/vehicle/BulldozerYard.h"

#include "game/vehicle/CameraFollow.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace game {

void BulldozerYard::Start() {
    if (backPedal) backPedal->SetBulldozer();
    if (!mover) wy::Log::Error("BulldozerYard on " + gameObject()->name + ": mover is not set");
}

void BulldozerYard::OnTriggerEnter(wy::Collider& other) {
    if (!mover || stagesOpened >= int(barriers.size())) return;
    wy::GameObject* body =
        other.attachedRigidbody() ? other.attachedRigidbody()->gameObject() : other.gameObject();
    if (body != mover->gameObject()) return;

    // Recorded before AdvanceStage raises MaxZ; the trigger's step below needs the old value. From
    // 20 to 60, it moves 40 along z.
    openedFronts_.push_back(mover->MaxZ);
    if (auto& barrier = barriers[size_t(stagesOpened)]) barrier->SetActive(false);
    ++stagesOpened;
    if (auto* camera = scene()->FindObjectOfType<CameraFollow>()) camera->Offset = revealOffset;
    mover->AdvanceStage();
    // On to the new front boundary, where the next stage's barrier stands.
    wy::Vec3 at = transform()->position();
    at.z += mover->MaxZ - openedFronts_.back();
    transform()->SetPosition(at);
}

void BulldozerYard::Update() {
    if (!mover || barriersBack_ >= int(openedFronts_.size())) return;
    const float front = openedFronts_[size_t(barriersBack_)];
    if (mover->MinZ < front) return;
    if (auto& barrier = barriers[size_t(barriersBack_)]) barrier->SetActive(true);
    ++barriersBack_;
}

}  // namespace game
