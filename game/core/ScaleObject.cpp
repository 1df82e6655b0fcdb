/*
 * Builds an endless scaling sequence in Start and lets others play it through StartScaleSequence.
 */
#include "game/core/ScaleObject.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace game {

void ScaleObject::Start() {
    if (!scaleObjectTransform) {
        wy::Log::Error("ScaleObject on " + gameObject()->name +
                       ": scaleObjectTransform is not set; pulsing " + gameObject()->name + " itself");
        scaleObjectTransform = transform();
    }
    // Taken from the transform, replacing any authored defaultScale. Both steps are measured from
    // it, and as each round ends on it, Restart causes no jump: 1 grows to 1.1, then returns to 1.
    defaultScale = scaleObjectTransform->localScale();
    scaleSequence = wy::tween::Sequence()
                        .Append(wy::tween::Scale(scaleObjectTransform.get(), defaultScale * 1.1f, 0.5f))
                        .Append(wy::tween::Scale(scaleObjectTransform.get(), defaultScale, 0.5f))
                        .SetLoops(-1, wy::LoopType::Restart)
                        .SetAutoKill(false)
                        .LinkTo(this);
}

void ScaleObject::StartScaleSequence() {
    scaleSequence.Play();
}

}  // namespace game
