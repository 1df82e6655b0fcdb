#pragma once
#include "game/core/TutorialController.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

// Marks the object whose completion passes a tutorial step: a collapsing building, a finished
// part-built building, a built site, a cleared parcel, a bought factory pad, the vehicle's first drive.
class TutorialTracker : public wy::Component {
public:
    wy::Ref<TutorialController> tutorialController;
    int stepCount = 0;
    bool tutorialEarlyCompleter = false;

    void Start() override;

    // The owner is done: ends the tutorial when this is an early completer, and passes the step when it
    // is the one shown. A step completed out of order passes nothing.
    void CompleteTutorialStep();

    // Completes the step of the tracker on the owner's object, if it carries one.
    static void CompleteOn(const wy::Component& owner);

    WY_COMPONENT(TutorialTracker, 0, tutorialController, stepCount, tutorialEarlyCompleter)
};

}  // namespace game
