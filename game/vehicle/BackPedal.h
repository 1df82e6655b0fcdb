#pragma once
#include "game/vehicle/CharacterMovement.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace game {

// The bulldozer's reverse button: held, it backs the bulldozer up every physics step; let go, it
// puts the bulldozer back in its driving gear. A button in every other way.
class BackPedal : public wy::Button {
    WY_COMPONENT_BASE(Button)

public:
    wy::Ref<game::CharacterMovement> characterMovement;
    bool IsHolding = false;

    // Finds the scene's bulldozer; a scene event calls it before the button is first let go.
    void SetBulldozer();

    void FixedUpdate() override;

protected:
    void OnPointerDown() override;
    void OnPointerUp() override;

private:
    bool Bound(const char* what);

    WY_COMPONENT(BackPedal, 0, interactable, transition, targetGraphic, normalTint, pressedTint, disabledTint,
                 pressedSprite, disabledSprite, characterMovement, IsHolding)
};

}  // namespace game
