#pragma once
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace game {

// The first session's hints, shown one at a time in step order; the step shown is saved, so a restarted
// game resumes at the same hint.
class TutorialController : public wy::Component {
public:
    std::vector<wy::Ref<wy::GameObject>> tutorialItems;
    bool firstTimeOpen = false;  // kept for content; nothing reads it
    int currentTutorialStep = 0;

    void Start() override;

    void ShowTutorialItem(int step);
    void ShowNextItem();
    void EarlyCompleteTutorial();

    // True once the last step is passed or the tutorial was ended early.
    static bool Completed();

private:
    void HideAllItems();

    WY_COMPONENT(TutorialController, 0, tutorialItems, firstTimeOpen, currentTutorialStep)
};

}  // namespace game
