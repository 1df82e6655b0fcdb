#include <gtest/gtest.h>

#include <string>

#include "e2e/AppRunner.h"

using namespace wy::e2e;

namespace {

class ProgressReward : public App {};

// The first level's end opens the reward panel; the bot's press on its button is what the save keeps.
TEST_F(ProgressReward, TheFirstLevelsEndOffersTheRewardAndTheBotsChoiceIsSaved) {
    Result r = Run("--headless --autoplay --until-level 1 --seconds 600 " + SaveArgs());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Level 0 adds 40 to a fresh save's first item: not complete, so the bot continues.
    const size_t answered = r.out.find(" s: reward: item 0 at 40%, continued");
    const size_t movedOn = r.out.find(" s: level moved on: 0 -> 1");
    ASSERT_NE(answered, std::string::npos) << r.out;
    ASSERT_NE(movedOn, std::string::npos) << r.out;
    EXPECT_LT(answered, movedOn) << "answered before the next level";
    EXPECT_NE(r.out.find("1 reward(s) taken"), std::string::npos) << r.out;

    ConsoleProcess console(SaveArgs(), dir / "console.err");
    EXPECT_EQ(console.Ask("prefs get CurrentProgressPercentage").value("value", json()), 40.0);
    EXPECT_EQ(console.Ask("prefs get CurrentProgressItem").value("exists", true), false) << "still the first";
    EXPECT_EQ(console.Ask("prefs has Level_0_progressGiven").value("exists", true), false)
        << "the level's mark left with it";
    EXPECT_EQ(console.Quit(), 0);
}

}  // namespace
