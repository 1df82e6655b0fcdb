/*
 * Floats "+1" labels for GameController, which calls PlayNext for each unit exchanged. Start
 * builds the sequences from the labels, and PlusOneCounter picks the next one to restart.
 */
#include "game/money/ExchangeZone.h"

#include "game/money/PlusOneRing.h"
#include "platform/core/Log.h"

namespace game {

namespace {
constexpr float kRise = 20.f;
}  // namespace

void ExchangeZone::Start() {
    if (PlusOneObjects.empty() || !PlusOneObjects[0]) {
        wy::Log::ErrorOnce(
            "ExchangeZone.noLabels",
            "ExchangeZone " + gameObject()->name + ": PlusOneObjects holds no label; no \"+1\" is shown");
        return;
    }
    // The first label's position becomes the shared default that PlusOneSeqEnded passes on for
    // resetting.
    PlusOneObjectDefaultPos = PlusOneObjects[0]->localPosition();
    PlusOneSequences = plusone::Build(PlusOneObjects, kRise, this, [this] { PlusOneSeqEnded(); });
}

void ExchangeZone::PlayNext() {
    if (PlusOneSequences.empty()) return;
    // The counter is a component field and may start outside the ring: 5 with three sequences
    // becomes 0.
    if (PlusOneCounter < 0 || size_t(PlusOneCounter) >= PlusOneSequences.size()) PlusOneCounter = 0;
    PlusOneSequences[size_t(PlusOneCounter)].Restart();
    PlusOneCounter = plusone::Next(PlusOneCounter, PlusOneSequences.size());
}

void ExchangeZone::PlusOneSeqEnded() {
    plusone::Reset(PlusOneObjects, PlusOneSequences, PlusOneCounter, PlusOneObjectDefaultPos, 1.f);
}

}  // namespace game
