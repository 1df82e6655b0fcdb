/*
 * Floats one label of a ring per key press. The start hides the labels and builds one paused
 * sequence for each; a press shows the label at the counter, replays its sequence and moves the
 * counter on.
 */
#include "game/money/PlusOneControl.h"

#include "game/money/PlusOneRing.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace game {

namespace {
constexpr float kRise = 22.f;
}  // namespace

void PlusOneControl::Start() {
    if (PlusOneObjects.empty() || !PlusOneObjects[0]) {
        wy::Log::ErrorOnce("PlusOneControl.noLabels", "PlusOneControl " + gameObject()->name +
                                                          ": PlusOneObjects holds no label; W shows nothing");
        return;
    }
    // The first label's place becomes the start position for the whole ring.
    PlusOneObjectDefaultPos = PlusOneObjects[0]->localPosition();
    for (const auto& label : PlusOneObjects)
        if (wy::CanvasGroup* group = plusone::GroupOf(label.get())) group->SetAlpha(0.f);
    PlusOneSequences = plusone::Build(PlusOneObjects, kRise, this, [this] { PlusOneSeqEnded(); });
}

void PlusOneControl::Update() {
    if (wy::Input::KeyDown(wy::Key::W)) ShowPlusOne();
}

void PlusOneControl::ShowPlusOne() {
    if (PlusOneSequences.empty()) return;
    // The counter can be set from content, so a value outside the ring goes back to 0 before it is
    // used as an index.
    if (PlusOneCounter < 0 || size_t(PlusOneCounter) >= PlusOneSequences.size()) PlusOneCounter = 0;
    if (wy::CanvasGroup* group = plusone::GroupOf(PlusOneObjects[size_t(PlusOneCounter)].get()))
        group->SetAlpha(1.f);
    PlusOneSequences[size_t(PlusOneCounter)].Restart();
    PlusOneCounter = plusone::Next(PlusOneCounter, PlusOneSequences.size());
}

void PlusOneControl::PlusOneSeqEnded() {
    plusone::Reset(PlusOneObjects, PlusOneSequences, PlusOneCounter, PlusOneObjectDefaultPos, 0.f);
}

}  // namespace game
