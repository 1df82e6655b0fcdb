/*
 * Turns the event system's pointer calls into held and hovered flags, listener calls and a visual
 * state. The flags change before any hook or listener runs, so code called from here sees the new
 * state. Tint and sprite are worked out from the state on request, not stored.
 */
#include "platform/ui/Button.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace wy {

void Button::AddListener(Listener onClick) {
    onClick_.push_back(std::move(onClick));
}
void Button::AddPointerDownListener(Listener onDown) {
    onDown_.push_back(std::move(onDown));
}
void Button::AddPointerUpListener(Listener onUp) {
    onUp_.push_back(std::move(onUp));
}

void Button::RemoveAllListeners() {
    onClick_.clear();
    onDown_.clear();
    onUp_.clear();
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::EffectiveInteractable(*gameObject());
}

ButtonState Button::state() const {
    if (!IsInteractable()) return ButtonState::Disabled;
    return held_ && hovered_ ? ButtonState::Pressed : ButtonState::Normal;
}

Color Button::StateTint() const {
    if (transition != ButtonTransition::ColorTint) return Color{};
    switch (state()) {
        case ButtonState::Normal:
            return normalTint;
        case ButtonState::Pressed:
            return pressedTint;
        case ButtonState::Disabled:
            return disabledTint;
    }
    return normalTint;
}

const AssetName& Button::StateSprite() const {
    // Static because the function returns a reference, which must outlive the call.
    static const AssetName kOwn;
    if (transition != ButtonTransition::SpriteSwap) return kOwn;
    switch (state()) {
        case ButtonState::Normal:
            return kOwn;
        case ButtonState::Pressed:
            return pressedSprite;
        case ButtonState::Disabled:
            return disabledSprite;
    }
    return kOwn;
}

UIGraphic* Button::target() const {
    if (UIGraphic* g = targetGraphic.get()) return g;
    return GetComponent<UIGraphic>();
}

void Button::Call(const std::vector<Listener>& listeners) {
    // A copy: a listener may add or remove listeners.
    std::vector<Listener> snapshot = listeners;
    // A listener removed during the walk still runs this time, and one added waits for the next
    // event. The test skips empty functions, which would throw when called.
    for (auto& listener : snapshot)
        if (listener) listener();
}

void Button::PointerDown() {
    held_ = true;
    hovered_ = true;
    OnPointerDown();
    Call(onDown_);
}

void Button::PointerUp(bool click) {
    if (!held_) return;
    // Cleared first, so a listener that disables the button re-enters through OnDisable and
    // returns at the check above instead of sending a second release.
    held_ = false;
    hovered_ = false;
    OnPointerUp();
    Call(onUp_);
    // Checked after the up listeners: one that clears interactable also cancels the click.
    if (click && IsInteractable()) Call(onClick_);
}

void Button::OnDisable() {
    // Whatever acts while held must hear that the hold ended.
    PointerUp(false);
}

}  // namespace wy
