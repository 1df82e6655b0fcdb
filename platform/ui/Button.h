#pragma once
#include <functional>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/ui/UIGraphic.h"

namespace wy {

enum class ButtonTransition { None, ColorTint, SpriteSwap };
WY_ENUM(ButtonTransition, None, ColorTint, SpriteSwap)

enum class ButtonState { Normal, Pressed, Disabled };
WY_ENUM(ButtonState, Normal, Pressed, Disabled)

// A press target. It takes presses that land on its graphics (or its children's) and are not taken by
// a graphic in front. Pointer-down and pointer-up listeners serve buttons that act while held; click
// listeners run when a press is released over the button.
class Button : public Component {
public:
    bool interactable = true;
    ButtonTransition transition = ButtonTransition::ColorTint;
    Ref<UIGraphic> targetGraphic;  // the graphic the transition changes; empty: the one on this object
    Color normalTint;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
    AssetName pressedSprite;
    AssetName disabledSprite;

    using Listener = std::function<void()>;
    void AddListener(Listener onClick);
    void AddPointerDownListener(Listener onDown);
    void AddPointerUpListener(Listener onUp);
    // Click, pointer-down and pointer-up listeners alike.
    void RemoveAllListeners();

    // Its own flag, its canvas groups', and active and enabled.
    bool IsInteractable() const;
    // Held by a pointer now.
    bool held() const { return held_; }
    // Pressed only while held with the pointer over it.
    ButtonState state() const;
    // For the renderer: the tint the target graphic is multiplied by, and the sprite replacing its own
    // (empty: keep its own).
    Color StateTint() const;
    const AssetName& StateSprite() const;
    UIGraphic* target() const;

    void OnDisable() override;

    WY_COMPONENT(Button, 0, interactable, transition, targetGraphic, normalTint, pressedTint, disabledTint,
                 pressedSprite, disabledSprite)

protected:
    // For buttons made to act while held: the press starts and ends, before the listeners hear it.
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}

private:
    friend class UIEventSystem;
    // Driven by the event system: down, then up with whether it counts as a click.
    void PointerDown();
    void PointerUp(bool click);
    void SetHovered(bool over) { hovered_ = over; }
    static void Call(const std::vector<Listener>& listeners);

    std::vector<Listener> onClick_, onDown_, onUp_;
    bool held_ = false;
    bool hovered_ = false;
};

}  // namespace wy
