#pragma once
#include "platform/content/Reflection.h"

namespace wy {

// Fades and locks a UI subtree: its opacity multiplies down through nested groups, and a group that is not
// interactable, or does not block raycasts, says so for everything below it.
class CanvasGroup : public Component {
public:
    float opacity = 1.f;  // read clamped to [0, 1]
    bool interactable = true;
    bool blocksRaycasts = true;

    float alpha() const;
    void SetAlpha(float value);

    // Over every enabled group on the object and above it; an object under no group gets 1 and true.
    static float EffectiveAlpha(const GameObject& object);
    static bool EffectiveInteractable(const GameObject& object);
    static bool EffectiveBlocksRaycasts(const GameObject& object);

    void Awake() override;

    WY_COMPONENT(CanvasGroup, 0, opacity, interactable, blocksRaycasts)
};

}  // namespace wy
