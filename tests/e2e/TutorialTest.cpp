#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/AppRunner.h"

using namespace wy::e2e;

namespace {

constexpr int kHints = 6;

// The step the save holds and the hints on the screen: -1 when none is shown, -2 when several are.
struct Seen {
    int step = 0;
    bool complete = false;
    int shown = -1;
};

Seen Look(ConsoleProcess& console) {
    Seen seen;
    seen.step = Value(console, "prefs get TutorialStep").get<int>();
    seen.complete = console.Ask("prefs get TutorialCompleted").value("value", 0) != 0;
    for (int i = 0; i < kHints; ++i) {
        json answer = console.Ask("active /Canvas/Tutorial/Hint" + std::to_string(i));
        if (answer.value("activeInHierarchy", false)) seen.shown = seen.shown == -1 ? i : -2;
    }
    return seen;
}

class Tutorial : public App {};

// A fresh save played by the bot through input alone: hint 0 first, then the hints one at a time in
// order as it plays (resumed at the saved one after a restart), up to the last, and then none at all.
TEST_F(Tutorial, TheBotPlaysAFreshSaveThroughEveryHint) {
    std::vector<int> steps;
    // Plays in steps of 10 s, looking after each, until the tutorial is complete or `until` has passed.
    auto follow = [&](ConsoleProcess& console, double until) {
        for (double played = 0.0;; played += 10.0) {
            Seen seen = Look(console);
            if (seen.complete) {
                EXPECT_EQ(seen.shown, -1) << "no hint once the tutorial is complete";
                return true;
            }
            EXPECT_EQ(seen.shown, seen.step) << "at " << played << " s";
            if (steps.empty() || steps.back() != seen.step) steps.push_back(seen.step);
            if (played >= until) return false;
            EXPECT_TRUE(console.Ask("autoplay 10").value("ok", false));
        }
    };
    {
        ConsoleProcess console(SaveArgs(), dir / "console.err");
        console.Ask("step 2");
        Seen fresh = Look(console);
        EXPECT_EQ(fresh.step, 0);
        EXPECT_FALSE(fresh.complete);
        EXPECT_EQ(fresh.shown, 0);
        EXPECT_FALSE(follow(console, 30.0));
    }
    ASSERT_FALSE(steps.empty());
    const int saved = steps.back();
    EXPECT_GE(saved, 2) << "thirty seconds of play pass the first hints";
    {
        ConsoleProcess console(SaveArgs(), dir / "console.err");
        console.Ask("step 2");
        EXPECT_EQ(Look(console).shown, saved) << "a restart shows the saved hint again";
        EXPECT_TRUE(follow(console, 600.0)) << "the tutorial ends within ten minutes of the bot's play";
    }
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]) << "hints only move forward";
    EXPECT_EQ(steps.back(), kHints - 1) << "the bot reaches the last hint; nothing ends it early";
    ConsoleProcess console(SaveArgs(), dir / "console.err");
    EXPECT_EQ(Value(console, "prefs get TutorialCompleted").get<int>(), 1);
}

}  // namespace
