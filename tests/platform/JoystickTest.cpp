/*
 * Drives a floating joystick through a real scene: pointer events are injected, a frame runs, and
 * then the axes, the visibility, the clicks and the press owner are read back. The fixture builds
 * the canvas, a button and the joystick with its base and handle, and runs one frame before the
 * test body. Who owns a press is settled where the finger goes down, and later moves of that
 * finger go to the same owner.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"
#include "support/ScreenSize.h"

using namespace wy;
using wy::test::ScreenSize;

namespace {

// A canvas with a "Jump" button at (900, 300), then a joystick whose zone is the lower half of the screen.
// The button comes first in the hierarchy, behind the zone, and still takes its presses.
class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The input state is static and outlives the fixture's scene, so it is cleared here and
        // again in TearDown; a finger left down by one test would otherwise leak into the next.
        Input::Reset();
        Transform* canvas = scene.CreateObject("Canvas")->transform();
        canvas->gameObject()->AddComponent<Canvas>();
        // Both anchors at {0, 0} pin the button to the canvas's lower-left corner, so its position
        // reads in the same coordinates as the pointer positions injected below.
        GameObject* jump = Rect("Jump", canvas, {0, 0}, {0, 0}, {900, 300}, {200, 200});
        jump->AddComponent<UIImage>();
        button = jump->AddComponent<Button>();
        button->AddListener([this] { ++clicks; });

        // Anchors from (0, 0) to (1, .5) with no extra size stretch the zone over exactly the
        // lower half of the canvas.
        GameObject* stick = Rect("Stick", canvas, {0, 0}, {1, .5f}, {0, 0}, {0, 0});
        joystick = stick->AddComponent<FloatingJoystick>();
        GameObject* base = Rect("Base", stick->transform(), {.5f, .5f}, {.5f, .5f}, {0, 0}, {300, 300});
        base->AddComponent<UIImage>();
        GameObject* handle = Rect("Handle", base->transform(), {.5f, .5f}, {.5f, .5f}, {0, 0}, {120, 120});
        handle->AddComponent<UIImage>();
        // Wired up before the first frame, after which the tests expect the base to be hidden.
        joystick->base = base->GetComponent<RectTransform>();
        joystick->handle = handle->GetComponent<RectTransform>();
        Frame();
    }
    void TearDown() override { Input::Reset(); }

    GameObject* Rect(const char* name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 at,
                     Vec2 size) {
        GameObject* o = scene.CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->anchoredPosition = at;
        rt->sizeDelta = size;
        return o;
    }
    void Frame() { scene.RunFrame(1.f / 60); }
    // The axes get a small tolerance for float rounding, but Direction must equal the two
    // accessors exactly.
    void ExpectAxes(float h, float v, const std::string& what) {
        EXPECT_NEAR(joystick->Horizontal(), h, 1e-4f) << what;
        EXPECT_NEAR(joystick->Vertical(), v, 1e-4f) << what;
        EXPECT_EQ(joystick->Direction(), Vec2(joystick->Horizontal(), joystick->Vertical())) << what;
    }
    GameObject* baseObject() { return joystick->base->gameObject(); }
    UIEventSystem& ui() { return scene.Service<UIEventSystem>(); }

    Scene scene;
    // Both pointers refer to components that live in the scene's objects. The last test destroys
    // the joystick's object, so this pointer must not be used after that.
    FloatingJoystick* joystick = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

// The radius is 150 canvas units, so a drag of 75 gives .5. The drag (90, -90) is about 127 long,
// stays inside and gives .6 an axis; (300, 300) is about 424 long and is cut to length 1, which
// leaves sqrt(.5) an axis.
TEST_F(JoystickTest, AxesAreTheDragOverTheRadiusInsideTheUnitCircle) {
    const struct {
        const char* what;
        Vec2 drag;
        Vec2 axes;
    } cases[] = {
        {"no drag", {0, 0}, {0, 0}},
        {"half right", {75, 0}, {.5f, 0}},
        {"to the edge, up", {0, 150}, {0, 1}},
        {"beyond the radius, left", {-400, 0}, {-1, 0}},
        {"diagonal inside", {90, -90}, {.6f, -.6f}},
        {"diagonal beyond", {300, 300}, {std::sqrt(.5f), std::sqrt(.5f)}},
    };
    const Vec2 start{400, 500};
    for (const auto& c : cases) {
        Input::InjectPointerDown(start);
        Frame();
        // The press has had a frame of its own, so the drag is measured from `start`.
        Input::InjectPointerMove(start + c.drag);
        Frame();
        ExpectAxes(c.axes.x, c.axes.y, c.what);
        // The slack covers rounding when the handle is held exactly at the radius.
        EXPECT_LE(glm::length(joystick->handleOffset()), joystick->radius + 1e-3f) << c.what;
        Input::InjectPointerUp();
        Frame();
        ExpectAxes(0, 0, std::string(c.what) + ", released");
    }
}

TEST_F(JoystickTest, TheBaseShowsWhereTheFingerWentDownAndTheHandleFollows) {
    EXPECT_FALSE(joystick->visible());
    EXPECT_FALSE(baseObject()->activeSelf()) << "hidden until pressed";

    Input::InjectPointerDown({300, 400});
    Frame();
    EXPECT_TRUE(joystick->visible());
    EXPECT_TRUE(baseObject()->activeSelf());
    EXPECT_EQ(joystick->base->PivotCanvasPosition(), Vec2(300, 400));
    EXPECT_EQ(ui().PrimaryPressOwner(), PressOwner::Joystick);
    EXPECT_FALSE(ui().PrimaryPressOwnedByUI()) << "steering is the game's, not a UI press";

    Input::InjectPointerMove({700, 400});
    Frame();
    EXPECT_EQ(joystick->base->PivotCanvasPosition(), Vec2(300, 400)) << "the base stays put";
    // The finger is 400 to the right of the base, but the handle goes 150 at most: 300 + 150 =
    // 450.
    EXPECT_EQ(joystick->handle->PivotCanvasPosition(), Vec2(450, 400)) << "the handle stops at the radius";
    // A press on its own images, once shown, stays the joystick's.
    EXPECT_EQ(ui().HitTest({300, 400}).joystick, joystick);

    Input::InjectPointerUp();
    Frame();
    EXPECT_FALSE(joystick->visible());
    EXPECT_FALSE(baseObject()->activeSelf());

    // Outside its zone nothing happens.
    Input::InjectPointerDown({300, 1500});
    Frame();
    EXPECT_FALSE(joystick->visible());
    Input::InjectPointerUp();
    Frame();

    // Disabled mid-drag: back to 0, and that finger no longer drives it once it is back.
    Input::InjectPointerDown({300, 400});
    Frame();
    Input::InjectPointerMove({450, 400});
    Frame();
    ExpectAxes(1, 0, "held");
    joystick->SetEnabled(false);
    // No frame runs after SetEnabled, so disabling must itself zero the axes and hide the base.
    ExpectAxes(0, 0, "disabled");
    EXPECT_FALSE(baseObject()->activeSelf());
    joystick->SetEnabled(true);
    Input::InjectPointerMove({300, 500});
    Frame();
    ExpectAxes(0, 0, "re-enabled, same finger");
}

TEST_F(JoystickTest, APressOnAButtonNeverMovesTheJoystick) {
    Input::InjectPointerDown({900, 300});
    Frame();
    // The finger is now over the joystick's zone, but the press began on the button and stays with
    // it.
    Input::InjectPointerMove({400, 400});
    Frame();
    EXPECT_FALSE(joystick->visible());
    ExpectAxes(0, 0, "dragged from the button");
    EXPECT_TRUE(ui().PrimaryPressOwnedByUI());
    // A second finger may still steer while the first holds the button.
    Input::InjectPointerDown({300, 400}, 1);
    Frame();
    // 75 up over a radius of 150 gives .5.
    Input::InjectPointerMove({300, 475}, 1);
    Frame();
    ExpectAxes(0, .5f, "second finger");
    EXPECT_EQ(ui().PressOwnerOf(1), PressOwner::Joystick);
    // Pointer 0 was last at (400, 400), well off the button, so letting go must not click.
    Input::InjectPointerUp(0);
    Input::InjectPointerUp(1);
    Frame();
    EXPECT_EQ(clicks, 0) << "released away from the button";

    // And the other way round: steering, then a tap on the button with another finger.
    Input::InjectPointerDown({300, 400});
    Frame();
    Input::InjectPointerMove({150, 400});
    Frame();
    Input::InjectPointerDown({900, 300}, 1);
    Frame();
    Input::InjectPointerUp(1);
    Frame();
    EXPECT_EQ(clicks, 1);
    // Pointer 0 is still down and 150 left of where it began, a full -1. TearDown clears it.
    ExpectAxes(-1, 0, "still steering");
}

TEST_F(JoystickTest, TheConsoleFindsWhereToPutAFingerOnAnyScreen) {
    ScreenSize screen(2160, 3840);  // two pixels a canvas unit
    // The radius of 150 canvas units covers 300 pixels on this screen.
    EXPECT_FLOAT_EQ(FloatingJoystick::RadiusPixels(scene), 300.f);
    std::optional<Vec2> anchor = FloatingJoystick::FingerAnchor(scene);
    ASSERT_TRUE(anchor);
    // In pixels the zone is 2160 wide and 1920 high, so its middle is (1080, 960).
    EXPECT_EQ(*anchor, Vec2(1080, 960)) << "the lower middle of the screen when the zone allows";

    // A button over that point: the anchor moves off it and still leaves room for a full deflection.
    button->GetComponent<RectTransform>()->anchoredPosition = {540, 480};
    anchor = FloatingJoystick::FingerAnchor(scene);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(ui().HitTest(*anchor).joystick, joystick);
    float r = FloatingJoystick::RadiusPixels(scene);
    for (Vec2 dir : {Vec2(1, 0), Vec2(0, 1), Vec2(-1, 0), Vec2(0, -1)}) {
        Input::InjectPointerDown(*anchor);
        Frame();
        // The anchor and `r` are both in pixels, so each drag ends exactly one radius away.
        Input::InjectPointerMove(*anchor + dir * r);
        Frame();
        ExpectAxes(dir.x, dir.y, "a full deflection from the anchor");
        Input::InjectPointerUp();
        Frame();
    }

    scene.Destroy(joystick->gameObject());
    // The frame lets the destruction take effect. The static queries then find no joystick and
    // answer with an empty optional and 0.
    Frame();
    EXPECT_FALSE(FloatingJoystick::FingerAnchor(scene));
    EXPECT_EQ(FloatingJoystick::RadiusPixels(scene), 0.f);
}

}  // namespace
