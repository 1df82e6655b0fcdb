/*
 * Credits one gold for each call to ReceiveCollectible and shows the running count as "+N". Each
 * call stops the earlier fade and starts DisableText afresh, so the label stays up while items
 * keep coming.
 */
#include "game/base/ExchangeArea.h"

#include <algorithm>
#include <string>

#include "game/core/GameManager.h"
#include "game/items/StackControl.h"
#include "platform/core/Time.h"

namespace game {

void ExchangeArea::Start() {
    if (textGroup) textGroup->SetAlpha(0.f);
}

void ExchangeArea::ReceiveCollectible() {
    if (textGroup) textGroup->SetAlpha(1.f);
    StackControl* stack = GameManager::instance ? GameManager::instance->stackControl.get() : nullptr;
    if (stack) stack->SetGoldCount(stack->GoldCount() + 1);
    ++receivedAmount;
    if (collectedText) collectedText->text = "+" + std::to_string(receivedAmount);
    StopRoutine(_disableText);
    _disableText = StartRoutine(DisableText());
    if (stack) stack->UpdateInventoryTexts();
}

wy::Routine ExchangeArea::DisableText() {
    co_await wy::Seconds(1.f);
    const float start = textGroup ? textGroup->alpha() : 0.f;
    float elapsed = 0.f;
    while (elapsed < 2.f) {
        elapsed += wy::Time::deltaTime();
        // A fade from alpha 1 stands at 0.5 after one second; the max holds it at 0 when the last
        // frame oversteps two seconds.
        if (textGroup) textGroup->SetAlpha(std::max(0.f, start * (1.f - elapsed / 2.f)));
        co_await wy::NextFrame{};
    }
    // Reset only once the fade has run out, so an item received during the fade still adds to the
    // same burst.
    receivedAmount = 0;
    if (textGroup) textGroup->SetAlpha(0.f);
}

}  // namespace game
