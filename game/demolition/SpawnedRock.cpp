#include "game/demolition/SpawnedRock.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

namespace game {

namespace {
// Rock templates are modelled at a third of their standing size and grow to it as they appear.
constexpr float kStandingScale = 3.f;
constexpr float kGrowSeconds = 0.5f;
// A deactivated volume sends no exit: the collapse's withdrawn volume needs one step to tell the
// vehicle it has left, and the next one to be sure that step has run.
constexpr int kStepsBeforeGone = 2;
}  // namespace

void SpawnedRock::Start() {
    ScaleRock();
}

void SpawnedRock::ScaleRock() {
    wy::tween::Scale(transform(), wy::Vec3(kStandingScale), kGrowSeconds)
        .SetEase(wy::Ease::OutBack)
        .LinkTo(this);
}

void SpawnedRock::DestroyedRock() {
    if (rockSpawner) rockSpawner->IsSpawned = false;
    stepsUntilGone_ = kStepsBeforeGone;
}

void SpawnedRock::FixedUpdate() {
    if (stepsUntilGone_ <= 0 || --stepsUntilGone_ > 0) return;
    // Each rock is a new copy, so the old one goes for good: an endless source leaves nothing behind.
    gameObject()->SetActive(false);
    scene()->Destroy(gameObject());
}

}  // namespace game
