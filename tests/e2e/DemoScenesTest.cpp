#include "e2e/AppRunner.h"

#include <gtest/gtest.h>

#include <string>

using namespace wy::e2e;

namespace {

TEST_F(App, EachDemoSceneStartsHeadless) {
    for (const char* name : {"bulldozer", "navmesh"}) {
        Result r = Run(std::string("--scene ") + name + " --headless --seconds 2 " + SaveArgs());
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
        EXPECT_NE(r.out.find("ran 120 frames"), std::string::npos) << name << ": " << r.out;
        EXPECT_EQ(r.err.find("rror"), std::string::npos) << name << ": " << r.err;
    }
}

// Only a scene the folder lists is played, so no name reaches a file outside it; the error lists them.
TEST_F(App, AnUnknownDemoSceneExitsTwoListingTheScenes) {
    for (const char* name : {"nowhere", "../scene", "scenes/bulldozer", "bulldozer.json", "''"}) {
        Result r = Run(std::string("--scene ") + name + " --headless --seconds 1 " + SaveArgs());
        EXPECT_EQ(r.exitCode, 2) << name;
        EXPECT_NE(r.err.find("the scenes are: bulldozer navmesh"), std::string::npos)
            << name << ": " << r.err;
        EXPECT_EQ(r.out.find("ran "), std::string::npos) << name;
    }
    Result r = Run("--scene bulldozer --autoplay " + SaveArgs());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--scene"), std::string::npos) << r.err;
}

// Played through the console as a finger would: the stick drives the bulldozer into the gate at the
// front boundary, which opens the next stage; S reverses with the reversing clip until let go.
TEST_F(App, TheBulldozerYardDrivesOpensItsNextStageAndReverses) {
    ConsoleProcess console("--scene bulldozer " + SaveArgs(), dir / "console.err");
    console.Ask("step 2");
    const float startZ = Value(console, "get /Dozer Transform position")[2].get<float>();
    EXPECT_EQ(Value(console, "get /Dozer CharacterMovement MaxZ"), 10.0);
    console.Ask("joystick 0 1");
    console.Ask("seconds 3");
    EXPECT_GT(Value(console, "get /Dozer Transform position")[2].get<float>(), startZ + 10.f);
    EXPECT_EQ(Value(console, "get /Dozer CharacterMovement MaxZ"), 30.0) << "the gate opened the next stage";
    EXPECT_FALSE(console.Ask("active /Yard/Barrier1").value("activeSelf", true));
    console.Ask("joystick release");

    console.Ask("key down S");
    console.Ask("step 20");
    EXPECT_EQ(Value(console, "get /Dozer CharacterMovement GoBack"), true);
    EXPECT_EQ(Value(console, "get /Dozer AudioSource clip"), "engine_reverse");
    console.Ask("key up S");
    console.Ask("step 2");
    EXPECT_EQ(Value(console, "get /Dozer CharacterMovement GoBack"), false);
    EXPECT_EQ(Value(console, "get /Dozer AudioSource clip"), "engine_hum");
    // The reverse button was handed its bulldozer at the start: a press reaches it.
    EXPECT_EQ(console.Ask("press /Canvas/Reverse").value("ok", false), true);
    EXPECT_EQ(console.Quit(), 0);
    EXPECT_EQ(Slurp(dir / "console.err").find("BackPedal"), std::string::npos) << Slurp(dir / "console.err");
}

TEST_F(App, TheRoverDrivesOnTheBakedNavigationMeshAndStopsAtABlock) {
    ConsoleProcess console("--scene navmesh " + SaveArgs(), dir / "console.err");
    console.Ask("step 2");
    EXPECT_EQ(Value(console, "get /Rover Transform position"), json::parse("[0, 0, 0]"));
    // Straight down into the long block at z -5: the mesh holds the rover off it.
    console.Ask("joystick 0 -1");
    console.Ask("seconds 2");
    const json held = Value(console, "get /Rover Transform position");
    EXPECT_GT(held[2].get<float>(), -4.25f) << held;
    EXPECT_LT(held[2].get<float>(), -2.f) << held;
    EXPECT_NEAR(held[0].get<float>(), 0.f, 0.05f) << held;
    console.Ask("joystick 1 0");
    console.Ask("seconds 0.5");
    const json moved = Value(console, "get /Rover Transform position");
    EXPECT_NEAR(moved[0].get<float>(), 4.5f, 0.3f) << "9 m/s along the block's side: " << moved;
    EXPECT_EQ(console.Quit(), 0);
}

}  // namespace
