/*
 * Turns a held button into reverse driving: pointer events only set or clear IsHolding, and each
 * physics step passes the hold on to the bulldozer.
 */
#include "game/vehicle/BackPedal.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

void BackPedal::SetBulldozer() {
    characterMovement = scene()->FindObjectOfType<CharacterMovement>();
    if (!characterMovement)
        wy::Log::Error("BackPedal on " + gameObject()->name +
                       ": no CharacterMovement in the scene to reverse");
}

// `what` is part of the log key, so a hold and a release without a bulldozer are reported
// separately.
bool BackPedal::Bound(const char* what) {
    if (characterMovement) return true;
    // Held or let go before any scene event named the bulldozer: there is nothing to reverse.
    wy::Log::ErrorOnce("BackPedal.unbound." + std::string(what) + "." + gameObject()->name,
                       "BackPedal on " + gameObject()->name + ": " + what +
                           " before SetBulldozer named a bulldozer; ignored");
    return false;
}

void BackPedal::OnPointerDown() {
    IsHolding = true;
}

void BackPedal::OnPointerUp() {
    IsHolding = false;
    // IsHolding is cleared first, so no later physics step can put the bulldozer back into
    // reverse.
    if (Bound("let go")) characterMovement->OnBackPedalUp();
}

void BackPedal::FixedUpdate() {
    if (IsHolding && Bound("held")) characterMovement->OnBackPedalDown();
}

}  // namespace game
