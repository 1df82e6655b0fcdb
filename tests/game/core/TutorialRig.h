#pragma once
#include <string>
#include <vector>

#include "game/core/ScaleObject.h"
#include "game/core/TutorialController.h"
#include "game/core/TutorialTracker.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game::test {

// A tutorial of `count` hints, each pulsing itself from a scale of 2, and trackers put on any object.
struct TutorialRig {
    TutorialController* controller = nullptr;
    std::vector<wy::GameObject*> hints;

    TutorialRig(wy::Scene& s, int count) {
        wy::GameObject* root = s.CreateObject("Tutorial");
        controller = root->AddComponent<TutorialController>();
        for (int i = 0; i < count; ++i) {
            wy::GameObject* hint = s.CreateObject("Hint" + std::to_string(i), root->transform());
            hint->transform()->SetLocalScale(wy::Vec3(2.f));
            hint->AddComponent<ScaleObject>()->scaleObjectTransform = hint->transform();
            controller->tutorialItems.emplace_back(hint);
            hints.push_back(hint);
        }
    }

    static TutorialTracker* Track(wy::GameObject* owner, int step, bool early = false) {
        auto* tracker = owner->AddComponent<TutorialTracker>();
        tracker->stepCount = step;
        tracker->tutorialEarlyCompleter = early;
        return tracker;
    }

    // The one hint shown: its index, -1 for none, -2 for more than one.
    int Shown() const {
        int shown = -1;
        for (size_t i = 0; i < hints.size(); ++i)
            if (hints[i]->activeSelf()) shown = shown == -1 ? int(i) : -2;
        return shown;
    }
};

}  // namespace game::test
