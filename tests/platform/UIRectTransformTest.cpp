/*
 * Checks where UI rectangles end up, from the anchor arithmetic in a single parent to nested
 * elements on several screen sizes, scaled pop-ups and elements that follow a point in the world.
 * Layout is done in canvas units and turned into pixels by one scale factor taken from the screen
 * size, so tests that depend on it set a screen size before they build a scene. Rectangles are
 * computed when asked for and need no frame, while a WorldAnchor moves and fades its element when
 * a frame runs.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WorldAnchor.h"
#include "support/ScreenSize.h"

using namespace wy;
using wy::test::ScreenSize;

namespace {

// Compares number by number, so a failure shows which edge or side is off, with `what` naming the
// case.
void ExpectRect(const UIRect& r, Vec2 min, Vec2 size, const std::string& what) {
    EXPECT_FLOAT_EQ(r.min.x, min.x) << what;
    EXPECT_FLOAT_EQ(r.min.y, min.y) << what;
    EXPECT_FLOAT_EQ(r.size.x, size.x) << what;
    EXPECT_FLOAT_EQ(r.size.y, size.y) << what;
}

TEST(UIRectTransform, AnchorsPivotsAndOffsetsPlaceTheRectangleInItsParent) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Vec2 min, size;
    };
    // Parent: 400x200 at (100, 50).
    const UIRect parent{{100.f, 50.f}, {400.f, 200.f}};
    // The size is the anchors' share of the parent plus sizeDelta, and the pivot says which point
    // of the element sits at the same fraction of the anchored span. For "left half, grown" the
    // width is 400 * 0.5 + 20 = 220; the pivot at the right edge sits at x 100 + 200 = 300, so the
    // left edge is 300 - 220 = 80.
    const Case cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {40, 20}, {280, 140}, {40, 20}},
        {"centred, moved", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, -5}, {40, 20}, {290, 135}, {40, 20}},
        {"corner, own corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {40, 20}, {105, 55}, {40, 20}},
        {"far corner, own", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 20}, {460, 230}, {40, 20}},
        {"corner, centred pivot", {1, 0}, {1, 0}, {.5f, .5f}, {0, 0}, {40, 20}, {480, 40}, {40, 20}},
        {"stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 50}, {400, 200}},
        {"stretched, margin", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, {110, 60}, {380, 180}},
        {"top band", {0, .75f}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0}, {100, 200}, {400, 50}},
        {"stretched, moved", {0, 0}, {1, 1}, {0, 0}, {0, 30}, {0, 0}, {100, 80}, {400, 200}},
        {"left half, grown", {0, 0}, {.5f, 1}, {1, .5f}, {0, 0}, {20, 0}, {80, 50}, {220, 200}},
    };
    Scene scene;
    auto* rt = scene.CreateObject("E")->AddComponent<RectTransform>();
    for (const Case& c : cases) {
        // One component serves all the cases, so each case writes all five fields and nothing
        // carries over from the one before.
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        ExpectRect(rt->RectIn(parent), c.min, c.size, c.what);
    }
}

TEST(UIRectTransform, NestedRectanglesInCanvasUnitsAndScreenPixels) {
    struct Case {
        int width, height;
        float scale;
        Vec2 canvasSize;
    };
    // The tighter axis sets the scale; the reference layout always fits.
    const Case screens[] = {
        {1080, 1920, 1.f, {1080, 1920}},
        {2160, 3840, 2.f, {1080, 1920}},
        {1080, 2400, 1.f, {1080, 2400}},                                  // a taller phone: more height
        {1536, 2048, 2048.f / 1920.f, {1536.f * 1920.f / 2048.f, 1920}},  // a tablet: more width
    };
    for (const Case& s : screens) {
        // Comes before the scene and the measurements, because the static Canvas functions work
        // from the current screen size.
        ScreenSize screen(s.width, s.height);
        std::string what = std::to_string(s.width) + "x" + std::to_string(s.height);
        // The scale is the smaller of width / 1080 and height / 1920. For 1536x2048 those are
        // about 1.42 and 1.07, so the height decides, and the canvas is 1536 / 1.0667 = 1440 units
        // wide.
        EXPECT_FLOAT_EQ(Canvas::ScaleFactor(), s.scale) << what;
        ExpectRect(Canvas::Rect(), {0, 0}, s.canvasSize, what + " canvas");

        Scene scene;
        GameObject* root = scene.CreateObject("Canvas");
        root->AddComponent<Canvas>();
        root->AddComponent<RectTransform>()->sizeDelta = {5, 5};  // ignored: a canvas covers the screen
        // A 200-unit band along the bottom, a plain object with no rectangle, then a 100x100 at its right
        // end.
        GameObject* band = scene.CreateObject("Band", root->transform());
        auto* bandRt = band->AddComponent<RectTransform>();
        bandRt->anchorMin = {0, 0};
        bandRt->anchorMax = {1, 0};
        bandRt->pivot = {.5f, 0};
        bandRt->sizeDelta = {0, 200};
        // Has no RectTransform, so the box below is laid out in the band's rectangle as if this
        // object were not there.
        GameObject* group = scene.CreateObject("Group", band->transform());
        auto* box = scene.CreateObject("Box", group->transform())->AddComponent<RectTransform>();
        box->anchorMin = box->anchorMax = {1, .5f};
        box->pivot = {1, .5f};
        // The pivot is the middle of the box's right edge, put 20 units in from the band's right
        // end. On a canvas 1080 wide the box starts at 1080 - 20 - 100 = 960, and at half the
        // band's height less half its own, 100 - 50 = 50.
        box->anchoredPosition = {-20, 0};
        box->sizeDelta = {100, 100};

        ExpectRect(bandRt->CanvasRect(), {0, 0}, {s.canvasSize.x, 200}, what + " band");
        ExpectRect(box->CanvasRect(), {s.canvasSize.x - 120, 50}, {100, 100}, what + " box");
        // At scale 2 the same box starts at pixel {1920, 100} and is 200 pixels on a side.
        ExpectRect(box->ScreenRect(), Vec2(s.canvasSize.x - 120, 50) * s.scale, Vec2(100 * s.scale),
                   what + " box px");

        // Placing a pivot at a canvas point undoes the anchoring.
        box->SetPivotCanvasPosition({300, 700});
        EXPECT_FLOAT_EQ(box->PivotCanvasPosition().x, 300) << what;
        EXPECT_FLOAT_EQ(box->PivotCanvasPosition().y, 700) << what;
        // The pivot is at the right edge and half way up, so the corner is {300 - 100, 700 - 50} =
        // {200, 650}.
        ExpectRect(box->CanvasRect(), {200, 650}, {100, 100}, what + " moved box");
    }
}

}  // namespace

namespace {

// A pop-up grows from nothing: the scale shrinks the element and its children about its pivot, and
// a zero scale takes no presses.
TEST(UIRectTransform, LocalScaleShrinksTheElementAndItsChildrenAboutThePivot) {
    ScreenSize screen(1080, 1920);
    Scene scene;
    GameObject* root = scene.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    GameObject* panel = scene.CreateObject("Panel", root->transform());
    auto* panelRt = panel->AddComponent<RectTransform>();
    // Anchors and pivot keep their defaults, the centre, so the pivot sits at {540 + 100, 960} =
    // {640, 960} and the corner at {640 - 200, 960 - 100} = {440, 860}.
    panelRt->anchoredPosition = {100, 0};
    panelRt->sizeDelta = {400, 200};
    auto* label = scene.CreateObject("Label", panel->transform())->AddComponent<RectTransform>();
    label->anchorMin = label->anchorMax = label->pivot = {0, 0};
    label->sizeDelta = {100, 50};

    ExpectRect(panelRt->CanvasRect(), {440, 860}, {400, 200}, "unscaled");
    ExpectRect(label->CanvasRect(), {440, 860}, {100, 50}, "unscaled child");
    panel->transform()->SetLocalScale({0.5f, 0.5f, 1.f});
    // The pivot at {640, 960} stays put while the distances to it halve: the corner moves to {640
    // - 100, 960 - 50} = {540, 910}.
    ExpectRect(panelRt->CanvasRect(), {540, 910}, {200, 100}, "half");
    ExpectRect(panelRt->LayoutRect(), {440, 860}, {400, 200}, "layout keeps its size");
    ExpectRect(label->CanvasRect(), {540, 910}, {50, 25}, "the child shrinks with it, towards the pivot");
    // The label's own scale is untouched; the half comes from its parent.
    EXPECT_EQ(label->CanvasScale(), Vec2(0.5f));
    panel->transform()->SetLocalScale(Vec3(0.f));
    EXPECT_EQ(panelRt->CanvasRect().size, Vec2(0.f));
}

}  // namespace

namespace {

// A main camera at the origin looking down +z, a canvas, and an anchored element over a world point.
struct AnchorWorld {
    // Declared before the scene because members are built in this order, so the screen size is set
    // by the time the canvas exists. At 540x960 the scale is 0.5, which keeps canvas units and
    // pixels from being mistaken for one another.
    wy::test::ScreenSize screen{540, 960};
    Scene scene;
    Camera* camera = nullptr;
    Transform* point = nullptr;
    WorldAnchor* anchor = nullptr;
    // The constructor below adds no CanvasGroup, so the one read here has to come with the
    // WorldAnchor.
    CanvasGroup* group() const { return anchor->GetComponent<CanvasGroup>(); }

    AnchorWorld() {
        GameObject* eye = scene.CreateObject("Main Camera");
        // The tag is what makes this the main camera; a later test takes it away to leave the
        // scene without one.
        eye->tag = "MainCamera";
        camera = eye->AddComponent<Camera>();
        point = scene.CreateObject("Point")->transform();
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* element = scene.CreateObject("Circle");
        element->transform()->SetParent(canvas->transform());
        element->AddComponent<RectTransform>();
        anchor = element->AddComponent<WorldAnchor>();
        anchor->target = point;
        anchor->maxDistance = 30.f;
    }
};

}  // namespace

TEST(WorldAnchor, FollowsThePointOnScreenAndFadesOutWhereItCannotBeSeen) {
    AnchorWorld w;
    auto* rect = w.anchor->GetComponent<RectTransform>();

    w.point->SetPosition({0, 0, 10});  // straight ahead: the screen's centre
    w.scene.RunFrame(1.f / 60.f);
    EXPECT_TRUE(w.anchor->inView());
    EXPECT_FLOAT_EQ(w.group()->alpha(), 1.f);
    // Half of 540x960 in pixels, turned into canvas units because the pivot position is given in
    // those.
    Vec2 centre = Canvas::ScreenToCanvas({270.f, 480.f});
    EXPECT_NEAR(rect->PivotCanvasPosition().x, centre.x, 0.01f);
    EXPECT_NEAR(rect->PivotCanvasPosition().y, centre.y, 0.01f);

    // Counted in canvas units: the element rises by 100 of them, which is 50 pixels at this scale.
    w.anchor->screenOffset = {0.f, 100.f};
    w.point->SetPosition({2, 0, 10});  // to the right, lifted by the offset
    w.scene.RunFrame(1.f / 60.f);
    EXPECT_GT(rect->PivotCanvasPosition().x, centre.x);
    EXPECT_NEAR(rect->PivotCanvasPosition().y, centre.y + 100.f, 0.01f);

    struct Case {
        const char* what;
        Vec3 at;
    };
    // The point behind the camera is just 10 away and in line with the view, so neither the
    // distance nor its place on the screen would rule it out; its side of the camera has to be
    // checked as well.
    const Case hidden[] = {{"behind the camera", {0, 0, -10}},
                           {"beyond the distance", {0, 0, 40}},
                           {"off the side of the screen", {50, 0, 10}}};
    for (const Case& c : hidden) {
        w.point->SetPosition(c.at);
        w.scene.RunFrame(1.f / 60.f);
        EXPECT_FALSE(w.anchor->inView()) << c.what;
        EXPECT_FLOAT_EQ(w.group()->alpha(), 0.f) << c.what;
    }
    // Hidden or not, it never takes a touch from the joystick under it.
    EXPECT_FALSE(CanvasGroup::EffectiveBlocksRaycasts(*w.anchor->gameObject()));
}

TEST(WorldAnchor, WithoutATargetOrACameraItStaysHiddenAndSaysSoOnce) {
    AnchorWorld w;
    LogCapture log;
    w.anchor->target = nullptr;
    // Several frames, so that a message repeated on each frame would show up as a count of 3.
    for (int i = 0; i < 3; ++i) w.scene.RunFrame(1.f / 60.f);
    EXPECT_FLOAT_EQ(w.group()->alpha(), 0.f);
    EXPECT_EQ(log.Count("no target is set"), 1);

    // The target is put back first, so the missing camera is the one reason left. Its message is
    // counted separately: having reported the target does not silence it.
    w.anchor->target = w.point;
    w.camera->gameObject()->tag = "Untagged";
    for (int i = 0; i < 3; ++i) w.scene.RunFrame(1.f / 60.f);
    EXPECT_FLOAT_EQ(w.group()->alpha(), 0.f);
    EXPECT_EQ(log.Count("no main camera"), 1);
}
