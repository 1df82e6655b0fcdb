/*
 * Checks that injected pointer and key events wait until a scene frame turns them into readable
 * state. Each test resets the static input state, injects events, runs a frame and reads the held,
 * down and up flags. Everything injected before one RunFrame lands in that same frame.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"

using namespace wy;

namespace {

TEST(Input, InjectedEventsBecomeStateAtTheNextFrameAndEdgesLastOneFrame) {
    Input::Reset();
    Scene scene;
    Input::InjectPointerDown({100, 200});
    EXPECT_FALSE(Input::PointerHeld()) << "injected input waits for the frame's input step";
    scene.RunFrame(0.01f);
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_EQ(Input::PointerPosition(), Vec2(100, 200));

    // A second finger neither takes the primary pointer nor ends it.
    Input::InjectPointerDown({900, 900}, 1);
    // Pointer 1 goes down and up before the frame runs, yet it still counts as a touch in it,
    // hence the 2 below.
    Input::InjectPointerMove({120, 210}, 0);
    Input::InjectPointerUp(1);
    scene.RunFrame(0.01f);
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_FALSE(Input::PointerDown());
    EXPECT_EQ(Input::PointerPosition(), Vec2(120, 210));
    EXPECT_EQ(Input::touchCount(), 2);

    Input::InjectPointerUp(0);
    scene.RunFrame(0.01f);
    EXPECT_FALSE(Input::PointerHeld());
    EXPECT_TRUE(Input::PointerUp());
    // With nothing injected, this frame clears the up edge and drops the lifted touch from the
    // count.
    scene.RunFrame(0.01f);
    EXPECT_FALSE(Input::PointerUp());
    EXPECT_EQ(Input::touchCount(), 0);

    // A tap inside one frame still shows both edges.
    Input::InjectPointerDown({5, 5});
    Input::InjectPointerUp();
    scene.RunFrame(0.01f);
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_TRUE(Input::PointerUp());
    EXPECT_FALSE(Input::PointerHeld());
}

TEST(Input, KeysByNameAndTheirEdges) {
    Input::Reset();
    Scene scene;
    ASSERT_EQ(KeyFromName("l"), Key::L);
    ASSERT_EQ(KeyFromName("Space"), Key::Space);
    EXPECT_FALSE(KeyFromName("NoSuchKey"));
    Input::InjectKey(Key::G, true);
    scene.RunFrame(0.01f);
    EXPECT_TRUE(Input::KeyDown(Key::G));
    EXPECT_TRUE(Input::KeyHeld(Key::G));
    // No new event arrives here, so the held state must survive while the down edge goes.
    scene.RunFrame(0.01f);
    EXPECT_FALSE(Input::KeyDown(Key::G));
    EXPECT_TRUE(Input::KeyHeld(Key::G));
    Input::InjectKey(Key::G, false);
    scene.RunFrame(0.01f);
    EXPECT_TRUE(Input::KeyUp(Key::G));
    EXPECT_FALSE(Input::KeyHeld(Key::G));
}

}  // namespace
