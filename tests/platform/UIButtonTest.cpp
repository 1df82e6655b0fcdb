/*
 * Drives buttons with injected pointer input and whole scene frames, then checks what their
 * listeners heard and what state they show. The fixture builds canvases, rectangles and buttons in
 * one scene and gives each button its own tally, found later by the order in which the buttons
 * were made. Injected pointer events are acted on when a frame runs, so a test injects, calls
 * Frame() and then looks; hiding a held button and pressing by path act at once instead. Input is
 * shared by the whole process, so it is reset before and after each test.
 */
#include <gtest/gtest.h>

#include <deque>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

using namespace wy;

namespace {

struct Counts {
    int down = 0, up = 0, click = 0;
    // Comparing the whole tally makes one expectation state what must not have happened as well:
    // {1, 0, 0} also says that no up and no click came.
    bool operator==(const Counts&) const = default;
};

// Lets a failed expectation print the tally in words. It sits in the same namespace as Counts so
// that argument-dependent lookup finds it from inside gtest.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "{down " << c.down << ", up " << c.up << ", click " << c.click << "}";
}

class UIButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A pointer left down by an earlier test would otherwise still be down in this one, since
        // Input does not belong to the scene.
        Input::Reset();
        canvas = MakeCanvas("Canvas", 0);
    }
    void TearDown() override { Input::Reset(); }

    Transform* MakeCanvas(const char* name, int sortOrder) {
        GameObject* o = scene.CreateObject(name);
        o->AddComponent<Canvas>()->sortOrder = sortOrder;
        return o->transform();
    }
    // Anchored at the canvas's bottom-left corner, so `center` is in canvas units (pixels at 1080x1920).
    GameObject* MakeRect(const char* name, Transform* parent, Vec2 center, Vec2 size = {200, 100}) {
        GameObject* o = scene.CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        // With both anchors on one point the parent's size adds nothing and sizeDelta is the whole
        // size. The pivot keeps its default, the middle, so {540, 960} with 200x100 covers x 440
        // to 640 and y 910 to 1010.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = center;
        rt->sizeDelta = size;
        return o;
    }
    Button* MakeButton(const char* name, Transform* parent, Vec2 center, Vec2 size = {200, 100}) {
        GameObject* o = MakeRect(name, parent, center, size);
        // The image is what a press can land on. A Button without a graphic is refused, as the
        // "Bare" case of the press-by-path test shows.
        o->AddComponent<UIImage>();
        auto* b = o->AddComponent<Button>();
        // The listeners keep this reference for as long as the button lives. A deque leaves
        // references to its elements valid when it grows at the end; a vector could move them and
        // leave the listeners writing to freed memory.
        Counts& c = counts.emplace_back();
        b->AddPointerDownListener([&c] { ++c.down; });
        b->AddPointerUpListener([&c] { ++c.up; });
        b->AddListener([&c] { ++c.click; });
        return b;
    }
    void Frame() { scene.RunFrame(1.f / 60); }
    void Tap(Vec2 at) {
        Input::InjectPointerDown(at);
        // The frame between down and up makes this a press that is held for a frame, unlike a down
        // and up injected together.
        Frame();
        Input::InjectPointerUp();
        Frame();
    }
    UIEventSystem& ui() { return scene.Service<UIEventSystem>(); }

    Scene scene;
    Transform* canvas = nullptr;
    std::deque<Counts> counts;  // one per button made, in order
};

TEST_F(UIButtonTest, APressGivesDownThenUpAndOneClickOnRelease) {
    Button* go = MakeButton("Go", canvas, {540, 960});
    // A label that takes no presses and an icon that does: both are the button's.
    scene.CreateObject("Label", go->transform())->AddComponent<UIText>()->text = "GO";
    // Anchored to the corner of its parent, here the button at {440, 910}, so the icon's centre is
    // {440 + 30, 910 + 50} = {470, 960}.
    MakeRect("Icon", go->transform(), {30, 50}, {40, 40})->AddComponent<UIImage>();

    Input::InjectPointerDown({470, 960});  // on the icon
    Frame();
    EXPECT_EQ(counts[0], (Counts{1, 0, 0}));
    EXPECT_EQ(go->state(), ButtonState::Pressed);
    EXPECT_TRUE(ui().PrimaryPressOwnedByUI());
    Frame();
    EXPECT_EQ(counts[0], (Counts{1, 0, 0})) << "holding repeats nothing";

    Input::InjectPointerUp();
    Frame();
    EXPECT_EQ(counts[0], (Counts{1, 1, 1}));
    EXPECT_EQ(go->state(), ButtonState::Normal);
    // Ownership outlasts the release by one frame, so code that handles the release in that frame
    // can still tell whose press it was.
    EXPECT_TRUE(ui().PrimaryPressOwnedByUI()) << "still answers in the frame the press ends";
    Frame();
    EXPECT_FALSE(ui().PrimaryPressOwnedByUI());
    EXPECT_EQ(counts[0], (Counts{1, 1, 1}));

    // A tap inside one frame is a whole press.
    Input::InjectPointerDown({540, 960});
    // No frame has seen the pointer down at this point, so input that kept just the latest pointer
    // state would lose the press.
    Input::InjectPointerUp();
    Frame();
    EXPECT_EQ(counts[0], (Counts{2, 2, 2}));

    // A press off every graphic is not the UI's.
    Input::InjectPointerDown({100, 100});
    Frame();
    EXPECT_FALSE(ui().PrimaryPressOwnedByUI());
    EXPECT_EQ(ui().PrimaryPressOwner(), PressOwner::None);
}

TEST_F(UIButtonTest, ReleasedOffTheButtonEndsTheHoldWithoutAClick) {
    Button* go = MakeButton("Go", canvas, {540, 960});
    Input::InjectPointerDown({540, 960});
    Frame();
    // Well outside the button's x 440 to 640 and y 910 to 1010. The hold and the pressed look part
    // here: held() lasts until the release, while state() follows whether the finger is over the
    // button.
    Input::InjectPointerMove({900, 300});
    Frame();
    EXPECT_TRUE(go->held());
    EXPECT_EQ(go->state(), ButtonState::Normal) << "not shown pressed while the finger is off it";
    Input::InjectPointerUp();
    Frame();
    EXPECT_EQ(counts[0], (Counts{1, 1, 0}));

    // Dragged off and back on: a click after all.
    Input::InjectPointerDown({540, 960});
    Frame();
    Input::InjectPointerMove({900, 300});
    Frame();
    // Inside the button again but not where the press began; being over the button at the release
    // is what makes the click.
    Input::InjectPointerMove({600, 980});
    Frame();
    EXPECT_EQ(go->state(), ButtonState::Pressed);
    Input::InjectPointerUp();
    Frame();
    EXPECT_EQ(counts[0], (Counts{2, 2, 1}));

    // Hidden while held: what acts while held hears the hold end, and the release does nothing more.
    Input::InjectPointerDown({540, 960});
    Frame();
    // The up is raised from within SetActive, before another frame runs, so the tally is checked
    // straight away.
    go->gameObject()->SetActive(false);
    EXPECT_EQ(counts[0], (Counts{3, 3, 1}));
    // Shown again before the release, so the finger is over a live button when it lifts. The tally
    // stays at {3, 3, 1} because the hold has already ended.
    go->gameObject()->SetActive(true);
    Input::InjectPointerUp();
    Frame();
    EXPECT_EQ(counts[0], (Counts{3, 3, 1}));
}

TEST_F(UIButtonTest, AButtonThatCannotBePressedIgnoresThePress) {
    struct Case {
        const char* what;
        // A lambda that captures nothing converts to a plain function pointer, so each row can
        // carry its own way of locking the button.
        void (*lock)(Button&);
        bool pressOwnedByUI;  // its image still stops the press reaching the game
    };
    const Case cases[] = {
        {"not interactable", [](Button& b) { b.interactable = false; }, true},
        {"under a group that is not interactable",
         [](Button& b) { b.gameObject()->AddComponent<CanvasGroup>()->interactable = false; }, true},
        {"component disabled", [](Button& b) { b.SetEnabled(false); }, true},
        {"inactive", [](Button& b) { b.gameObject()->SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        Button* b = MakeButton(c.what, canvas, {540, 960});
        c.lock(*b);
        Input::InjectPointerDown({540, 960});
        Frame();
        // Hiding the object takes its image away too, so in the last case the press finds nothing
        // of the UI. In the other three the image stays and keeps the press.
        EXPECT_EQ(ui().PrimaryPressOwnedByUI(), c.pressOwnedByUI) << c.what;
        Input::InjectPointerUp();
        Frame();
        EXPECT_EQ(counts.back(), Counts{}) << c.what;
        EXPECT_EQ(b->state(), ButtonState::Disabled) << c.what;
        // The cases share one spot. An image left over from an earlier case would own the press
        // that the inactive case expects to go through.
        scene.Destroy(b->gameObject());
        Frame();
    }
}

TEST_F(UIButtonTest, OnlyTheFrontMostTargetTakesThePress) {
    // Front to back: a higher sort order, then later in the hierarchy.
    Transform* top = MakeCanvas("Top", 5);  // made after "Canvas" but drawn over it by sort order
    Transform* under = MakeCanvas("Under", -1);
    Button* low = MakeButton("Low", under, {540, 960});       // 0
    Button* back = MakeButton("Back", canvas, {540, 960});    // 1
    Button* front = MakeButton("Front", canvas, {540, 960});  // 2
    // Covers x 600 to 800 while "Front" covers 440 to 640, so they share 600 to 640: a tap at 540
    // can reach just "Front", and one at 620 lies on both.
    Button* onTop = MakeButton("OnTop", top, {700, 960});     // 3: overlaps the right edge only

    Tap({540, 960});
    EXPECT_EQ(counts[2], (Counts{1, 1, 1}));
    EXPECT_EQ(counts[1], Counts{}) << "behind another";
    EXPECT_EQ(counts[0], Counts{}) << "on a lower canvas";
    Tap({620, 960});
    EXPECT_EQ(counts[3], (Counts{1, 1, 1})) << "the higher canvas wins where they overlap";
    EXPECT_EQ(counts[2], (Counts{1, 1, 1}));

    // A plain image in front blocks the button; a group that does not block raycasts lets it through.
    GameObject* veil = MakeRect("Veil", canvas, {540, 960}, {1080, 400});
    veil->AddComponent<UIImage>();
    Tap({540, 960});
    EXPECT_EQ(counts[2], (Counts{1, 1, 1}));
    EXPECT_TRUE(ui().PrimaryPressOwnedByUI());
    veil->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Tap({540, 960});
    EXPECT_EQ(counts[2], (Counts{2, 2, 2}));

    // The hit test says the same for bots.
    UIHit hit = ui().HitTest({540, 960});
    EXPECT_EQ(hit.button, front);
    EXPECT_EQ(ui().HitTest({620, 960}).button, onTop);
    // No frame runs before the next hit test, so it has to see the change of the active flag at
    // once. The veil is still there and still lets the test through to "Back".
    front->gameObject()->SetActive(false);
    EXPECT_EQ(ui().HitTest({540, 960}).button, back);
    (void)low;
}

TEST_F(UIButtonTest, PressByPathGoesThroughTheSameChecksAsAFinger) {
    MakeButton("Go", canvas, {540, 960});                         // 0
    MakeButton("Off", canvas, {200, 200})->interactable = false;  // 1
    MakeButton("Hidden", canvas, {200, 400})->gameObject()->SetActive(false);
    MakeButton("Under", canvas, {800, 400});
    MakeRect("Cover", canvas, {800, 400}, {300, 300})->AddComponent<UIImage>();
    MakeButton("Away", canvas, {-300, 400});
    MakeRect("Bare", canvas, {800, 1500})->AddComponent<Button>();
    scene.CreateObject("Loose")->AddComponent<Button>();
    Frame();

    // Once a button has been found, the message names it by its own path, without the leading
    // slash; for "/Canvas", which has no button, the path is quoted as it was given.
    const struct {
        const char* path;
        const char* error;  // empty: pressed
    } cases[] = {
        {"/Canvas/Go", ""},
        {"Canvas/Nope", "press \"Canvas/Nope\": no object at that path"},
        {"/Canvas", "press \"/Canvas\": the object has no Button"},
        {"/Canvas/Off", "press \"Canvas/Off\": the button is not interactable"},
        {"/Canvas/Hidden", "press \"Canvas/Hidden\": the button is inactive"},
        {"/Canvas/Under", "press \"Canvas/Under\": a press at its centre lands on \"Canvas/Cover\""},
        {"/Canvas/Away", "press \"Canvas/Away\": \"Canvas/Away\" has its centre off the screen"},
        {"/Canvas/Bare", "press \"Canvas/Bare\": no raycast target graphic at its centre takes a press"},
        {"/Loose", "press \"Loose\": the button has no RectTransform"},
    };
    for (const auto& c : cases) {
        std::string error;
        bool pressed = PressButtonAt(scene, c.path, &error);
        EXPECT_EQ(pressed, *c.error == 0) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    EXPECT_EQ(counts[0], (Counts{1, 1, 1})) << "pressed at once, no frame needed";
    EXPECT_EQ(counts[1], Counts{});

    // Without an error to fill the refusal is logged; a bot can also aim a real finger at the centre.
    LogCapture log;
    EXPECT_FALSE(PressButtonAt(scene, "/Canvas/Off", nullptr));
    EXPECT_TRUE(log.Contains("the button is not interactable"));
    auto center = ui().ScreenCenter(*scene.Find("/Canvas/Go")->GetComponent<RectTransform>());
    // Stops the test here on failure, because the optional is dereferenced below.
    ASSERT_TRUE(center);
    EXPECT_EQ(*center, Vec2(540, 960));
    EXPECT_FALSE(ui().ScreenCenter(*scene.Find("/Canvas/Hidden")->GetComponent<RectTransform>()));
    Tap(*center);
    EXPECT_EQ(counts[0], (Counts{2, 2, 2}));
}

}  // namespace
