#include "game/core/TutorialTracker.h"

#include "game/core/TutorialController.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

void TutorialTracker::Start() {
    tutorialController = scene()->FindObjectOfType<TutorialController>(true);
}

void TutorialTracker::CompleteTutorialStep() {
    // An owner may complete in the frame it arrives, before this tracker's first frame.
    if (!tutorialController) tutorialController = scene()->FindObjectOfType<TutorialController>(true);
    TutorialController* controller = tutorialController.get();
    if (!controller) {
        // A scene without a tutorial (a demo, a test rig) is fine: said once a run, not as an error.
        static bool told = false;
        if (!told) wy::Log::Debug("TutorialTracker on " + gameObject()->name + ": no tutorial in this scene");
        told = true;
        return;
    }
    if (tutorialEarlyCompleter) controller->EarlyCompleteTutorial();
    if (stepCount == controller->currentTutorialStep) controller->ShowNextItem();
}

void TutorialTracker::CompleteOn(const wy::Component& owner) {
    if (auto* tracker = owner.GetComponent<TutorialTracker>()) tracker->CompleteTutorialStep();
}

}  // namespace game
