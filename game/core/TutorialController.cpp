/*
 * Shows the tutorial hints one at a time and keeps progress in the preferences. Start resumes at
 * the saved step unless the tutorial is completed; ShowNextItem advances one step per call, and
 * stepping past the last hint writes the completed flag. ShowTutorialItem saves the step but
 * leaves currentTutorialStep to its callers, who must keep the two in line.
 */
#include "game/core/TutorialController.h"

#include <string>

#include "game/core/PlayerPrefKeys.h"
#include "game/core/SavedValues.h"
#include "game/core/ScaleObject.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace game {

// Any value other than 0 counts as completed.
bool TutorialController::Completed() {
    return saved::ReadInt(PlayerPrefKeys::TutorialCompleted, saved::kMinInt, saved::kMaxInt) != 0;
}

void TutorialController::Start() {
    HideAllItems();
    if (Completed()) return;
    // With no hints the upper bound for the saved step would be -1, below its lower bound of 0.
    if (tutorialItems.empty()) {
        wy::Log::Error("TutorialController on " + gameObject()->name + ": no hints to show");
        return;
    }
    // A save from content with more hints than this one resumes at the last hint there is.
    const int step = saved::ReadInt(PlayerPrefKeys::TutorialStep, 0, int(tutorialItems.size()) - 1);
    ShowTutorialItem(step);
    currentTutorialStep = step;
}

void TutorialController::ShowTutorialItem(int step) {
    if (step < 0 || step >= int(tutorialItems.size())) {
        wy::Log::Error("TutorialController on " + gameObject()->name + ": no hint for step " +
                       std::to_string(step) + " of " + std::to_string(tutorialItems.size()));
        return;
    }
    HideAllItems();
    wy::GameObject* item = tutorialItems[size_t(step)].get();
    if (item) {
        item->SetActive(true);
        if (auto* pulse = item->GetComponent<ScaleObject>())
            pulse->StartScaleSequence();
        else
            wy::Log::ErrorOnce("TutorialController.noPulse." + item->name,
                               "Tutorial hint " + item->name + " has no ScaleObject; it does not pulse");
    }
    // Saved even when the slot holds no object, so a gap in the list does not hold back progress.
    wy::Prefs::SetInt(PlayerPrefKeys::TutorialStep, step);
}

void TutorialController::ShowNextItem() {
    if (Completed()) return;
    ++currentTutorialStep;
    // With 3 hints, the call made at step 2 raises the counter to 3 and completes the tutorial.
    if (currentTutorialStep < int(tutorialItems.size())) {
        ShowTutorialItem(currentTutorialStep);
        return;
    }
    HideAllItems();
    wy::Prefs::SetInt(PlayerPrefKeys::TutorialCompleted, 1);
}

void TutorialController::EarlyCompleteTutorial() {
    HideAllItems();
    wy::Prefs::SetInt(PlayerPrefKeys::TutorialCompleted, 1);
}

void TutorialController::HideAllItems() {
    for (const auto& item : tutorialItems)
        if (item) item->SetActive(false);
}

}  // namespace game
