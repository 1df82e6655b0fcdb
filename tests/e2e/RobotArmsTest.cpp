/*
 * Checks that the vehicle's arms depend on the saved power level and that they go out and come
 * back while the bot plays. The first console buys the level through the saved value; the second
 * finds the arms active, then polls hitState in short slices until it turns true and again until
 * it turns false.
 */
#include <gtest/gtest.h>

#include <string>

#include "e2e/AppRunner.h"

using namespace wy::e2e;

namespace {

class RobotArms : public App {};

// A fresh save has no arms; with the first power level bought they come, and the bot's first pushes
// into a building send them at it and back again.
TEST_F(RobotArms, APowerLevelFitsTheArmsAndTheBotsPushesSendThemAtTheBuilding) {
    const std::string arm = "get /Vehicle/ArmL/Arm RobotArmScript ";
    {
        ConsoleProcess console(SaveArgs(), dir / "console.err");
        console.Ask("step 2");
        EXPECT_FALSE(console.Ask("active /Vehicle/ArmL/Arm").value("activeInHierarchy", true));
        // The arms are looked for only in the next console, which starts with this value already
        // in the save.
        console.Ask("prefs set UpgradePowerCounter 1 int");
        EXPECT_EQ(console.Quit(), 0);
    }
    ConsoleProcess console(SaveArgs(), dir / "console.err");
    console.Ask("step 2");
    ASSERT_TRUE(console.Ask("active /Vehicle/ArmR/Arm").value("activeInHierarchy", false));

    bool reached = false;
    // hitState is a passing state, so a long slice could step over it; 240 slices of 0.25 allow 60
    // seconds.
    for (int i = 0; i < 240 && !reached; ++i) {
        ASSERT_TRUE(console.Ask("autoplay 0.25").value("ok", false));
        reached = Value(console, arm + "hitState").get<bool>();
    }
    ASSERT_TRUE(reached) << "the bot never pushed into a building with the arms fitted";
    EXPECT_TRUE(Value(console, arm + "IsActivated").get<bool>());
    const std::string target = Value(console, arm + "targetBuilding").get<std::string>();
    EXPECT_TRUE(target.starts_with("/Level_0/")) << target;
    EXPECT_TRUE(Value(console, "get /Vehicle/ArmR/Arm RobotArmScript hitState").get<bool>());

    bool back = false;
    for (int i = 0; i < 240 && !back; ++i) {
        ASSERT_TRUE(console.Ask("autoplay 0.25").value("ok", false));
        back = !Value(console, arm + "hitState").get<bool>();
    }
    EXPECT_TRUE(back) << "the arms never pulled back";
    EXPECT_EQ(console.Quit(), 0);
    EXPECT_NE(Slurp(dir / "console.err").find("ACTIVATING OBJECT"), std::string::npos);
}

}  // namespace
