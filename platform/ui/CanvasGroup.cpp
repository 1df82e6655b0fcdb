/*
 * Combines the enabled groups on an object and its ancestors into one opacity and two flags. The
 * walk goes up to the root of the transform tree and does not stop at a canvas. Nothing is cached,
 * so a changed field counts from the next query.
 */
#include "platform/ui/CanvasGroup.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/scene/GameObject.h"

namespace wy {

namespace {

template <class F>
void ForEachGroup(const GameObject& object, F&& visit) {
    for (const Transform* t = object.transform(); t; t = t->parent())
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>())
            if (g->enabled()) visit(*g);
}

}  // namespace

float CanvasGroup::alpha() const {
    // The field is public and may hold anything, so reads clamp too. NaN is tested apart because
    // every ordered comparison with it is false.
    return std::isnan(opacity) ? 0.f : math::Clamp01(opacity);
}

void CanvasGroup::SetAlpha(float value) {
    opacity = std::isnan(value) ? 0.f : math::Clamp01(value);
}

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float a = 1.f;
    // Two nested groups at 0.5 give 0.25.
    ForEachGroup(object, [&](const CanvasGroup& g) { a *= g.alpha(); });
    return a;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& object) {
    bool on = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject& object) {
    bool on = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

void CanvasGroup::Awake() {
    if (opacity < 0.f || opacity > 1.f || std::isnan(opacity)) {
        // Logged before SetAlpha so that the message shows the value as authored.
        Log::Error("CanvasGroup on \"" + transform()->Path() + "\": opacity " + std::to_string(opacity) +
                   " is outside [0, 1]; clamped");
        SetAlpha(opacity);
    }
}

}  // namespace wy
