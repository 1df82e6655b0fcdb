#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TutorialRig.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using test::TutorialRig;

// Three hints with a tracker for each step and an early completer that names step 1 as well.
struct Tutorial {
    wy::test::TestWorld world;
    TutorialRig rig{world.scene(), 3};
    std::vector<TutorialTracker*> steps;
    TutorialTracker* early = nullptr;

    Tutorial() {
        for (int i = 0; i < 3; ++i)
            steps.push_back(TutorialRig::Track(world.scene().CreateObject("Owner" + std::to_string(i)), i));
        early = TutorialRig::Track(world.scene().CreateObject("Understood"), 1, true);
        world.Step();
    }
    static int SavedStep() { return wy::Prefs::GetInt("TutorialStep"); }
    static bool Completed() { return wy::Prefs::GetInt("TutorialCompleted") != 0; }
};

constexpr int kEarly = -1;

TEST(Tutorial, OnlyTheShownStepAdvancesAndTheLastOrAnEarlyCompleterEndsIt) {
    struct Case {
        const char* name;
        std::vector<int> completed;  // tracker indices in order; kEarly for the early completer
        int step;                    // the controller's step afterwards
        int shown;                   // the hint shown, -1 for none
        int saved;                   // "TutorialStep"
        bool complete;
    };
    const std::vector<Case> cases = {
        {"a fresh save", {}, 0, 0, 0, false},
        {"the shown step", {0}, 1, 1, 1, false},
        {"later steps first", {2, 1}, 0, 0, 0, false},
        {"the same owner twice", {0, 0}, 1, 1, 1, false},
        {"out of order, then in order", {2, 0, 1}, 2, 2, 2, false},
        {"the last step", {0, 1, 2}, 3, -1, 2, true},
        {"nothing after the end", {0, 1, 2, 0}, 3, -1, 2, true},
        {"early at the first step", {kEarly}, 0, -1, 0, true},
        {"early on its own step", {0, kEarly}, 1, -1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tutorial t;
        for (int i : c.completed) (i == kEarly ? t.early : t.steps[size_t(i)])->CompleteTutorialStep();
        EXPECT_EQ(t.rig.controller->currentTutorialStep, c.step);
        EXPECT_EQ(t.rig.Shown(), c.shown);
        EXPECT_EQ(Tutorial::SavedStep(), c.saved);
        EXPECT_EQ(Tutorial::Completed(), c.complete);
    }
}

// A restart shows the saved hint again; a damaged or foreign save never shows a hint that is not there.
TEST(Tutorial, ARestartResumesAtTheSavedHint) {
    {
        Tutorial t;
        t.steps[0]->CompleteTutorialStep();
        t.steps[1]->CompleteTutorialStep();
        t.world.Restart();
        TutorialRig again(t.world.scene(), 3);
        t.world.Step();
        EXPECT_EQ(again.Shown(), 2);
        EXPECT_EQ(again.controller->currentTutorialStep, 2);
        auto* last = TutorialRig::Track(t.world.scene().CreateObject("Owner2"), 2);
        t.world.Step();
        last->CompleteTutorialStep();
        EXPECT_TRUE(Tutorial::Completed());
        t.world.Restart();
        TutorialRig done(t.world.scene(), 3);
        t.world.Step();
        EXPECT_EQ(done.Shown(), -1) << "completion is for good";
    }
    struct Case {
        const char* name;
        void (*save)();
        int shown;
        bool error;
    };
    const std::vector<Case> cases = {
        {"a step beyond the hints", [] { wy::Prefs::SetInt("TutorialStep", 7); }, 2, true},
        {"a negative step", [] { wy::Prefs::SetInt("TutorialStep", -4); }, 0, true},
        {"a step that is text", [] { wy::Prefs::SetString("TutorialStep", "two"); }, 0, true},
        {"complete as any non-zero value", [] { wy::Prefs::SetInt("TutorialCompleted", 5); }, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wy::test::TestWorld world;
        c.save();
        wy::LogCapture log;
        TutorialRig rig(world.scene(), 3);
        world.Step();
        EXPECT_EQ(rig.Shown(), c.shown);
        EXPECT_EQ(!log.Errors().empty(), c.error);
        if (c.shown >= 0) {
            EXPECT_EQ(wy::Prefs::GetInt("TutorialStep"), c.shown) << "the step shown is saved";
        }
    }
}

// The hint shown at the first frame is asked to pulse before its own first frame has built the pulse:
// it starts once built. A pulse paused later plays again when asked.
TEST(Tutorial, TheHintPulsesWhetherAskedBeforeOrAfterItsFirstFrame) {
    Tutorial t;
    wy::Transform* hint = t.rig.hints[0]->transform();
    auto* pulse = t.rig.hints[0]->GetComponent<ScaleObject>();
    EXPECT_EQ(pulse->defaultScale, wy::Vec3(2.f));
    const std::vector<std::pair<float, float>> samples = {
        {0.25f, 2.15f}, {0.25f, 2.2f}, {0.5f, 2.f}, {0.5f, 2.2f}, {0.5f, 2.f}};
    for (auto [seconds, scale] : samples) {
        t.world.StepSeconds(seconds);
        EXPECT_NEAR(hint->localScale().x, scale, 0.02f);
    }

    pulse->scaleSequence.Pause();
    const float held = hint->localScale().x;
    t.world.StepSeconds(0.3f);
    EXPECT_EQ(hint->localScale().x, held);
    pulse->StartScaleSequence();
    t.world.StepSeconds(0.3f);
    EXPECT_NE(hint->localScale().x, held);

    // Shown for the first time by the step that passes to it: the same before-first-frame path.
    t.steps[0]->CompleteTutorialStep();
    t.world.StepSeconds(0.5f);
    EXPECT_NEAR(t.rig.hints[1]->transform()->localScale().x, 2.2f, 0.03f);
}

}  // namespace
}  // namespace game
