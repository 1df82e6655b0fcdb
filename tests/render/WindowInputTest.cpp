/*
 * Pushes hand-made SDL events into the queue, lets the window poll them and compares the
 * InputEvents that reach its sink. Mouse and Finger build the raw events. The sink is swapped for
 * one that records, then put back to feeding Input.
 */
#include <SDL.h>

#include <vector>

#include <gtest/gtest.h>

#include "render/RenderFixture.h"

namespace wy {
namespace {

class WindowInput : public test::RenderTest {};

// SDL_Event is a union, so the fields filled in must be those of the member that `type` selects:
// motion for a move, button for a press or release.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}

// SDL gives touch positions as fractions of the window from 0 to 1, with y growing downwards.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST_F(WindowInput, MouseTouchAndKeysReachInputOnTheGameScreen) {
    Window& w = window();
    w.UpdateScreen();
    int sw = 0, sh = 0;
    Window::ScreenSizeFor(w.pixelWidth(), w.pixelHeight(), sw, sh);
    ASSERT_EQ(Screen::width, sw);
    std::vector<InputEvent> got;
    w.SetEventSink([&](const InputEvent& e) { got.push_back(e); });
    const int width = test::RenderTest::kWindowSize, height = test::RenderTest::kWindowSize;

    // Events already waiting in the queue would be recorded as well and upset the count.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<SDL_Event> events = {
        Mouse(SDL_MOUSEMOTION, 1, 1),  // not held: nothing
        Mouse(SDL_MOUSEBUTTONDOWN, width / 4, height * 3 / 4),
        Mouse(SDL_MOUSEMOTION, width / 2, height / 2),
        Mouse(SDL_MOUSEBUTTONUP, width / 2, height / 2),
        Mouse(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_TOUCH_MOUSEID),  // a touch's echo: the touch itself counts
        Finger(SDL_FINGERDOWN, 77, 0.75f, 0.25f),
        Finger(SDL_FINGERDOWN, 12, 0.5f, 0.5f),
        Finger(SDL_FINGERUP, 77, 0.75f, 0.25f),
    };
    for (SDL_Event& e : events) SDL_PushEvent(&e);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_L;
    SDL_PushEvent(&key);
    EXPECT_TRUE(w.PollEvents());
    // The recording sink refers to the local `got`, so it must be replaced before the test
    // returns, and before any ASSERT can return early.
    w.SetEventSink([](const InputEvent& e) { Input::Push(e); });

    using K = InputEvent::Kind;
    // Nine events went in and two are dropped: the move with no button held and the mouse echo of
    // a touch.
    ASSERT_EQ(got.size(), 7u);
    const Vec2 screen(float(Screen::width), float(Screen::height));
    EXPECT_EQ(got[0].kind, K::PointerDown);
    EXPECT_EQ(got[0].fingerId, -1) << "the mouse is finger -1";
    EXPECT_NEAR(got[0].position.x, screen.x * 0.25f, 2.f);
    // The press was at 3/4 of the height from the top, which is 1/4 from the bottom.
    EXPECT_NEAR(got[0].position.y, screen.y * 0.25f, 2.f) << "the screen's origin is at the bottom left";
    EXPECT_EQ(got[1].kind, K::PointerMove);
    EXPECT_EQ(got[2].kind, K::PointerUp);
    EXPECT_EQ(got[3].kind, K::PointerDown);
    EXPECT_EQ(got[3].fingerId, 0) << "the first finger is 0, whatever SDL calls it";
    EXPECT_NEAR(got[3].position.x, screen.x * 0.75f, 1.f);
    EXPECT_NEAR(got[3].position.y, screen.y * 0.75f, 1.f);
    EXPECT_EQ(got[4].fingerId, 1);
    EXPECT_EQ(got[5].kind, K::PointerUp);
    // SDL's finger 77 keeps number 0 until it is lifted, although finger 12 came down in between.
    EXPECT_EQ(got[5].fingerId, 0);
    EXPECT_EQ(got[6].kind, K::KeyDown);
    EXPECT_EQ(got[6].key, Key::L);
}

}  // namespace
}  // namespace wy
