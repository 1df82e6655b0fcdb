/*
 * Notes where each piece lies at start, then on a countdown run by physics steps brings back one
 * inactive piece at a time, with its place, size and timer reset before it is switched on.
 */
#include "game/modes/RubbleHeap.h"

#include "game/demolition/Bricks.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void RubbleHeap::Start() {
    spots_.clear();
    // A null piece still gets an entry, so spots_[i] belongs to pieces[i].
    for (auto& piece : pieces) spots_.push_back(piece ? piece->transform()->localPosition() : wy::Vec3(0.f));
    untilRefill_ = refillSeconds;
}

void RubbleHeap::FixedUpdate() {
    untilRefill_ -= wy::Time::deltaTime();
    if (untilRefill_ > 0.f) return;
    untilRefill_ = refillSeconds;
    for (size_t i = 0; i < pieces.size(); ++i) {
        wy::GameObject* piece = pieces[i].get();
        if (!piece || piece->activeSelf()) continue;
        piece->transform()->SetLocalPosition(spots_[i]);
        if (auto* brick = piece->GetComponent<Bricks>()) {
            brick->transform()->SetLocalScale(brick->defaultScale);
            brick->timerStarted = false;
            brick->timeLeft = brick->dissapearTimer;
            // A piece shrunk away by the breaker comes back loose, ready to be caught.
            if (brick->brickRB) brick->brickRB->SetIsKinematic(false);
        }
        piece->SetActive(true);
        // Only the first inactive piece returns; the rest wait for later intervals.
        return;
    }
}

}  // namespace game
