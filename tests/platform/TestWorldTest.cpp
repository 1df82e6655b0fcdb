/*
 * Loads a scene fixture, drives its stick and button through injected input, and checks that a
 * stored preference outlives a restart. Input is set first and read back after a Step.
 */
#include <gtest/gtest.h>

#include "platform/prefs/Prefs.h"
#include "platform/ui/FloatingJoystick.h"
#include "support/TestWorld.h"

using namespace wy;

namespace {

// The world game tests run in: authored UI driven by injected fingers, and saves across a restart.
TEST(TestWorld, DrivesAuthoredUIWithFingersAndKeepsSavesAcrossARestart) {
    test::TestWorld world(std::filesystem::path(WY_SOURCE_DIR) / "tests" / "fixtures" / "world");
    ASSERT_TRUE(world.Load("scene.json")) << (world.errors().empty() ? "" : world.errors()[0].ToString());
    world.Step();
    auto* stick = world.scene().Find("/Canvas/Stick")->GetComponent<FloatingJoystick>();
    ASSERT_NE(stick, nullptr);

    world.Joystick(1.f, 0.f);
    world.Step();
    EXPECT_NEAR(stick->Horizontal(), 1.f, 1e-3f);
    // The second push replaces the first with no release between them, as a finger sliding on the
    // stick would.
    world.Joystick(0.f, -0.5f);
    world.Step();
    EXPECT_NEAR(stick->Vertical(), -0.5f, 1e-3f);
    world.ReleaseJoystick();
    world.Step();
    EXPECT_EQ(stick->Direction(), Vec2(0.f));

    EXPECT_TRUE(world.Press("/Canvas/Go"));
    std::string error;
    EXPECT_FALSE(world.Press("/Canvas/Nothing", &error));
    EXPECT_FALSE(error.empty());

    // Written before the restart and read after it, so the value has to outlive the running scene.
    Prefs::SetInt("CurrentLevelIndex", 3);
    world.Restart();
    EXPECT_EQ(Prefs::GetInt("CurrentLevelIndex"), 3);
}

}  // namespace
