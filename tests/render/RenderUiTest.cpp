/*
 * Draws small scenes and judges them two ways: by sampling pixels of the image that Draw returns,
 * and by reading the renderer's counters from stats(), which describe the latest Draw. The UI
 * tests build a canvas with FullScreenImage, change one property at a time and look at chosen
 * points through At and IsRed. The ad tests first open services with very short timings, attach
 * them to a scene and run frames until an ad is ready. They then feed hand-made input events to an
 * AdInputFilter, whose Take answers true when the event is kept from the game.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/render/AdOverlay.h"
#include "platform/render/Camera.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/services/AdService.h"
#include "platform/services/Journal.h"
#include "platform/services/ScopedServices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIImage.h"
#include "render/RenderFixture.h"

namespace wy {
namespace {

constexpr int kW = 180, kH = 320;  // a small portrait screen: one canvas unit is a sixth of a pixel

struct Rgb {
    int r, g, b;
};

Rgb At(const render::Image& image, float u, float v) {
    // u from the left, v from the bottom, in fractions of the image.
    int x = std::clamp(int(u * float(image.width)), 0, image.width - 1);
    int y = std::clamp(int((1.f - v) * float(image.height)), 0, image.height - 1);
    const uint8_t* p = &image.rgba[size_t(y * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// The margins accept a red that blending or rounding has shifted a little, while a red dimmed to
// 200 or below no longer counts.
bool IsRed(Rgb c) {
    return c.r > 200 && c.g < 60 && c.b < 60;
}

// A full-screen red image on a canvas, over the backdrop drawn when no camera is there.
UIImage* FullScreenImage(Scene& scene) {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* o = scene.CreateObject("Image", canvas->transform());
    auto* r = o->AddComponent<RectTransform>();
    // Anchors at opposite corners with a zero sizeDelta stretch the rectangle over its whole
    // parent, so fractions of the image are also fractions of the screen.
    r->anchorMin = Vec2(0.f);
    r->anchorMax = Vec2(1.f);
    r->sizeDelta = Vec2(0.f);
    auto* image = o->AddComponent<UIImage>();
    image->tint = {1.f, 0.f, 0.f, 1.f};
    return image;
}

class RenderUi : public test::RenderTest {};

TEST_F(RenderUi, FillsCoverTheirShareFromTheirOrigin) {
    struct Case {
        FillMethod method;
        FillOrigin origin;
        bool clockwise;
        // A point that must be filled at 0.3 and one that must not, in fractions of the screen.
        Vec2 filled, empty;
    };
    // For the straight fills the middle of the screen serves as the empty point, since 0.3 stops
    // short of 0.5 from either side. For the radial ones 0.3 of a turn is 108 degrees: {0.6, 0.9}
    // lies 18 pixels right of and 128 above the centre, about 8 degrees clockwise from the top, so
    // it is covered. Its mirror {0.4, 0.9} is at about 352 degrees and is reached only by turning
    // the other way.
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, true, {0.2f, 0.5f}, {0.5f, 0.5f}},
        {FillMethod::Horizontal, FillOrigin::Right, true, {0.8f, 0.5f}, {0.5f, 0.5f}},
        {FillMethod::Vertical, FillOrigin::Bottom, true, {0.5f, 0.2f}, {0.5f, 0.5f}},
        {FillMethod::Vertical, FillOrigin::Top, true, {0.5f, 0.8f}, {0.5f, 0.5f}},
        // From the top, clockwise: 0.3 of a turn covers the upper right, not the upper left.
        {FillMethod::Radial360, FillOrigin::Top, true, {0.6f, 0.9f}, {0.4f, 0.9f}},
        {FillMethod::Radial360, FillOrigin::Top, false, {0.4f, 0.9f}, {0.6f, 0.9f}},
        {FillMethod::Radial360, FillOrigin::Bottom, true, {0.4f, 0.1f}, {0.6f, 0.1f}},
    };
    for (const Case& c : cases) {
        // Each case gets a scene of its own, so an image left from the case before cannot colour
        // the point that must stay empty.
        Scene scene;
        UIImage* image = FullScreenImage(scene);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->SetFillAmount(0.3f);
        render::Image shot = Draw(scene, kW, kH);
        // Names the failing case in the message, as all seven share the same two expectations.
        std::string what = FieldTraits<FillMethod>::Write(c.method).dump() + " from " +
                           FieldTraits<FillOrigin>::Write(c.origin).dump() +
                           (c.clockwise ? " clockwise" : "");
        EXPECT_TRUE(IsRed(At(shot, c.filled.x, c.filled.y))) << what;
        EXPECT_FALSE(IsRed(At(shot, c.empty.x, c.empty.y))) << what;
    }
}

TEST_F(RenderUi, OpacityAndEmptyFillsHideAnImage) {
    Scene scene;
    UIImage* image = FullScreenImage(scene);
    // Shows that the image is visible to begin with; without this the two checks for its absence
    // could pass on a scene that never drew it.
    EXPECT_TRUE(IsRed(At(Draw(scene, kW, kH), 0.5f, 0.5f)));
    image->SetFillAmount(0.f);
    EXPECT_FALSE(IsRed(At(Draw(scene, kW, kH), 0.5f, 0.5f)));
    // The fill goes back to full before the group is made transparent, so only the group's alpha
    // can explain the missing red.
    image->SetFillAmount(1.f);
    image->gameObject()->transform()->parent()->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.f);
    EXPECT_FALSE(IsRed(At(Draw(scene, kW, kH), 0.5f, 0.5f))) << "a transparent canvas group hides its images";
}

TEST_F(RenderUi, AGreyscaleImageDrawsItsSpriteInGreyOverTheColouredOne) {
    // A coloured picture with the same picture greyed over its upper part, as a silhouette still to earn.
    Scene scene;
    UIImage* coloured = FullScreenImage(scene);
    // A white tint leaves the sprite's own colours unchanged; the helper's red would wipe out the
    // green and blue that are compared below.
    coloured->tint = {1.f, 1.f, 1.f, 1.f};
    coloured->sprite.name = "coin";
    // Created after the coloured image under the same parent, so it is the later sibling and is
    // expected to be drawn on top.
    GameObject* over = scene.CreateObject("Grey", coloured->transform()->parent());
    auto* rect = over->AddComponent<RectTransform>();
    rect->anchorMin = Vec2(0.f);
    rect->anchorMax = Vec2(1.f);
    rect->sizeDelta = Vec2(0.f);
    auto* grey = over->AddComponent<UIImage>();
    grey->sprite.name = "coin";
    grey->greyscale = true;
    // Filling half from the top puts the edge at v = 0.5. The samples at 0.4 and 0.6 lie equally
    // far on either side of it, so they compare like parts of the coin.
    grey->fillMethod = FillMethod::Vertical;
    grey->fillOrigin = FillOrigin::Top;
    grey->SetFillAmount(0.5f);
    render::Image shot = Draw(scene, kW, kH);
    // The coin's face, beside its middle stroke, below and above the fill's edge.
    Rgb below = At(shot, 0.3f, 0.4f), above = At(shot, 0.3f, 0.6f);
    EXPECT_GT(below.r - below.b, 100) << "gold where nothing covers it";
    EXPECT_LE(std::abs(above.r - above.b), 3) << "grey under the greyscale image";
    EXPECT_LE(std::abs(above.r - above.g), 3);
    // These are the Rec. 601 luma weights, which add up to 1. A gold of (255, 200, 0), for
    // example, should turn into a grey of about 194: 76.2 from red plus 117.4 from green. The
    // margin of 6 absorbs rounding and small differences between the two sample points.
    EXPECT_NEAR(above.r, 0.299 * below.r + 0.587 * below.g + 0.114 * below.b, 6) << "as bright as the colour";
}

TEST_F(RenderUi, MeshesOfOneShapeShareDrawsWhateverTheirColours) {
    // Builds a fresh scene, draws it once and returns its draw calls. The cubes form rows of 20,
    // so 200 of them span x from -10 to 9 and y from -5 to 4, in front of the camera at z = -30.
    auto drawsWith = [&](int cubes, bool secondTexture) {
        Scene scene;
        GameObject* camera = scene.CreateObject("Main Camera");
        camera->tag = "MainCamera";
        camera->transform()->SetPosition({0.f, 0.f, -30.f});
        camera->AddComponent<Camera>();
        for (int i = 0; i < cubes; ++i) {
            GameObject* o = scene.CreateObject("Cube");
            o->transform()->SetPosition({float(i % 20) - 10.f, float(i / 20) - 5.f, 0.f});
            auto* r = o->AddComponent<MeshRenderer>();
            // The red channel takes the values 0/7 to 6/7 in turn, so neighbouring cubes differ in
            // colour while 200 cubes use just seven materials.
            r->SetSharedMaterial(MaterialLibrary::Shared(Material({float(i % 7) / 7.f, 0.5f, 0.5f, 1.f})));
        }
        if (secondTexture) {
            auto* r = scene.CreateObject("Odd one")->AddComponent<MeshRenderer>();
            r->material()->SetTextureScale({2.f, 2.f});
        }
        scene.RunFrame(1.f / 60.f);
        Draw(scene, kW, kH);
        // Every renderer must have been counted as an instance; otherwise a low number of draw
        // calls could simply mean that some cubes were left out.
        EXPECT_EQ(stats().instances, cubes + (secondTexture ? 1 : 0));
        return stats().drawCalls;
    };
    // The single cube is the baseline: whatever else a frame draws is in both counts, so the
    // comparison needs no absolute number.
    int one = drawsWith(1, false);
    EXPECT_EQ(drawsWith(200, false), one) << "200 cubes in 7 colours are one instanced draw, as one cube is";
    EXPECT_EQ(drawsWith(200, true), one + 1) << "other texture tiling is a batch of its own";
}

TEST_F(RenderUi, ParticlesAndWorldLabelsOutsideTheViewAreNotDrawn) {
    Scene scene;
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    camera->transform()->SetPosition({0.f, 0.f, -30.f});
    camera->AddComponent<Camera>();
    // With no automatic play and a rate of 0, the particles come from Emit alone, so `count` is
    // exact. A speed of 0 keeps them where the object stands, either wholly in view or wholly out
    // of it.
    auto dust = [&](Vec3 at, int count) {
        GameObject* o = scene.CreateObject("Dust");
        o->transform()->SetPosition(at);
        auto* p = o->AddComponent<ParticleSystem>();
        p->playOnAwake = false;
        p->rateOverTime = 0.f;
        p->startSpeed = FloatRange(0.f);
        p->startSize = FloatRange(0.5f);
        p->Emit(count);
    };
    auto label = [&](Vec3 at, const char* text) {
        GameObject* o = scene.CreateObject("Label");
        o->transform()->SetPosition(at);
        o->AddComponent<TextLabel>()->text = text;
    };
    dust({0.f, 0.f, 0.f}, 5);
    dust({200.f, 0.f, 0.f}, 7);  // far to the side
    label({0.f, 3.f, 0.f}, "ab");
    label({0.f, 0.f, -60.f}, "behind");
    label({0.f, 500.f, 0.f}, "above");
    scene.RunFrame(1.f / 60.f);
    Draw(scene, kW, kH);
    EXPECT_EQ(stats().sprites, 5 + 2) << "the near dust and the two glyphs of the label in view";
    // A culled label counts once whatever its length: "behind" has six letters and "above" five,
    // yet together they add 2. A label in view counts per glyph instead, which is why "ab" adds 2
    // above.
    EXPECT_EQ(stats().culledSprites, 7 + 2) << "the far dust, one by one, and two labels";
}

// A world label fades with the opacity groups above it, as a floating "+1" does, and is gone at 0.
TEST_F(RenderUi, WorldLabelsFollowTheOpacityGroupsAboveThem) {
    Scene scene;
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    camera->transform()->SetPosition({0.f, 0.f, -30.f});
    camera->AddComponent<Camera>();
    GameObject* holder = scene.CreateObject("Holder");
    auto* group = holder->AddComponent<CanvasGroup>();
    GameObject* o = scene.CreateObject("Label", holder->transform());
    o->AddComponent<TextLabel>()->text = "+1";
    scene.RunFrame(1.f / 60.f);
    Draw(scene, kW, kH);
    EXPECT_EQ(stats().sprites, 2);
    group->SetAlpha(0.f);
    // No frame runs between the change of alpha and this draw, so opacity has to be read at draw
    // time and not be left over from the last update.
    Draw(scene, kW, kH);
    EXPECT_EQ(stats().sprites, 0) << "a label under a group at 0 is not drawn";

    // It scales with its object too: a warning that pops in from scale 0 is not there before it does.
    group->SetAlpha(1.f);
    holder->transform()->SetLocalScale(Vec3(0.f));
    Draw(scene, kW, kH);
    EXPECT_EQ(stats().sprites, 0) << "a label at scale 0 is not drawn";
    holder->transform()->SetLocalScale(Vec3(1.f));
    render::Image small = Draw(scene, kW, kH);
    holder->transform()->SetLocalScale(Vec3(3.f));
    render::Image large = Draw(scene, kW, kH);
    // Counts nearly white pixels, stepping four bytes at a time through the RGBA data.
    // Half-covered edge pixels are left out, which costs small text more than large, so the check
    // below asks for four times the ink and not the full nine.
    auto inked = [](const render::Image& image) {
        int n = 0;
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
            if (image.rgba[i] > 200 && image.rgba[i + 1] > 200 && image.rgba[i + 2] > 200) ++n;
        return n;
    };
    EXPECT_GT(inked(large), 4 * inked(small)) << "three times the scale, about nine times the ink";
}

TEST_F(RenderUi, AdOverlayCoversTheGameAndItsCloseButtonCloses) {
    // Restores the flag in its destructor, so a failed ASSERT, which returns from the test early,
    // cannot leave later tests in windowed mode. Being declared first, it is destroyed after the
    // scene and the services.
    struct Windowed {
        Windowed() { Application::isHeadless = false; }
        ~Windowed() { Application::isHeadless = true; }
    } windowed;
    ScopedServices services(R"({"kit": {"initSeconds": 0.1, "mediationInitSeconds": 0.1},
        "ads": {"rewarded": {"loadSeconds": 0.1, "reloadSeconds": 1, "durationSeconds": 1}}})",
                            {.runLoadHooks = false});
    Scene scene;
    Services::Attach(scene);
    FullScreenImage(scene);
    // 30 frames are 0.5 s, longer than the two start-up delays and the load time even when added
    // together (0.3 s).
    for (int i = 0; i < 30; ++i) scene.RunFrame(1.f / 60.f);
    ASSERT_TRUE(AdService::IsRewardedReady());
    int rewards = 0;
    auto request = std::make_shared<AdShowRequest>();
    request->onRewardReceived.Add([&](const std::string&, const AdReward&) { ++rewards; });
    AdService::ShowRewarded(request, 1);
    // 90 frames are 1.5 s, past the ad's duration of 1 s, so its time has run out and only the
    // close button is left to wait for.
    for (int i = 0; i < 90; ++i) scene.RunFrame(1.f / 60.f);
    ASSERT_NE(AdService::Showing(), nullptr) << "windowed, an ad waits for its close button";

    render::Image shot = Draw(scene, kW, kH);
    Rgb corner = At(shot, 0.02f, 0.02f);
    EXPECT_LT(corner.r, 60) << "the game is dimmed under the ad";

    // Points are given in canvas units and converted to screen positions, the space that input
    // events use. The same points therefore hold whatever the screen size is.
    auto event = [](InputEvent::Kind kind, Vec2 canvasPoint, int finger = 0) {
        InputEvent e{kind};
        e.fingerId = finger;
        e.position = Canvas::CanvasToScreen(canvasPoint);
        return e;
    };
    using K = InputEvent::Kind;
    render::AdInputFilter filter;
    EXPECT_TRUE(filter.Take(event(K::PointerDown, Vec2(10.f))));
    EXPECT_NE(AdService::Showing(), nullptr) << "a tap beside the close button does not close the ad";
    EXPECT_TRUE(filter.Take(event(K::PointerUp, Vec2(10.f))));
    EXPECT_TRUE(filter.Take(event(K::PointerDown, render::AdCloseButtonRect().center())));
    // Closing is checked one frame after the press and before the finger is lifted, so the press
    // alone is enough to close the ad.
    scene.RunFrame(1.f / 60.f);
    EXPECT_EQ(AdService::Showing(), nullptr);
    EXPECT_EQ(rewards, 1) << "watched to the end, then closed: the reward is earned";
    EXPECT_TRUE(filter.Take(event(K::PointerMove, Vec2(500.f))))
        << "the finger that closed it is still the ad's";
    EXPECT_TRUE(filter.Take(event(K::PointerUp, Vec2(500.f))));

    // With no ad, presses belong to the game, except on the banner's strip.
    EXPECT_FALSE(filter.Take(event(K::PointerDown, Vec2(500.f, 800.f))));
    EXPECT_FALSE(filter.Take(event(K::PointerUp, Vec2(500.f, 800.f))));
    AdService::ShowBanner();
    ASSERT_TRUE(AdService::BannerVisible());
    EXPECT_TRUE(filter.Take(event(K::PointerDown, Vec2(500.f, 50.f), 1)));
    EXPECT_TRUE(filter.Take(event(K::PointerMove, Vec2(500.f, 800.f), 1)))
        << "a drag from the banner stays its own";
    // Finger 1 is still held by the banner here, so ownership is kept per finger and one captured
    // finger does not block another.
    EXPECT_FALSE(filter.Take(event(K::PointerDown, Vec2(500.f, 800.f), 2)));
    InputEvent key{K::KeyDown};
    key.key = Key::L;
    EXPECT_FALSE(filter.Take(key)) << "keys always reach the game";
}

// A finger already driving when an ad appears is lifted for the game and never becomes the ad's; on
// the ad only its one button is a click.
TEST(AdInput, OnlyTheClickButtonClicksAndEarlierTouchesAreNotTheAds) {
    struct Windowed {
        Windowed() { Application::isHeadless = false; }
        ~Windowed() { Application::isHeadless = true; }
    } windowed;
    ScopedServices services(R"({"kit": {"initSeconds": 0.1, "mediationInitSeconds": 0.1},
        "ads": {"interstitial": {"loadSeconds": 0.1, "durationSeconds": 1}}})",
                            {.runLoadHooks = false});
    Scene scene;
    Services::Attach(scene);
    for (int i = 0; i < 30; ++i) scene.RunFrame(1.f / 60.f);
    auto event = [](InputEvent::Kind kind, Vec2 canvasPoint, int finger) {
        InputEvent e{kind};
        e.fingerId = finger;
        e.position = Canvas::CanvasToScreen(canvasPoint);
        return e;
    };
    using K = InputEvent::Kind;
    // The count runs over the whole journal and not since the last call, so the expected values
    // below build on each other: 0, 0, then 1.
    auto clicks = [] { return Journal::Find("ads", "AdClicked").size(); };
    render::AdInputFilter filter;
    // The old finger is later moved to this point and released there, so a filter that handed it
    // to the ad would record a click.
    const Vec2 learn = render::AdClickButtonRect().center();
    EXPECT_FALSE(filter.Take(event(K::PointerDown, Vec2(500.f, 700.f), 1))) << "no ad: the game's";
    // Finger 1 is down, but nothing is lifted while no ad is showing.
    EXPECT_TRUE(filter.LiftGameFingers().empty());

    ASSERT_TRUE(AdService::IsInterstitialReady());
    AdService::ShowInterstitial(nullptr, -1);
    auto lifts = filter.LiftGameFingers();
    ASSERT_EQ(lifts.size(), 1u) << "the game lets go of the joystick";
    EXPECT_EQ(lifts[0].kind, K::PointerUp);
    EXPECT_EQ(lifts[0].fingerId, 1);
    EXPECT_TRUE(filter.Take(event(K::PointerMove, learn, 1))) << "the old drag reaches neither";
    EXPECT_TRUE(filter.Take(event(K::PointerUp, learn, 1)));
    EXPECT_EQ(clicks(), 0u);

    EXPECT_TRUE(filter.Take(event(K::PointerDown, render::AdCardRect().center(), 2)));
    EXPECT_TRUE(filter.Take(event(K::PointerUp, render::AdCardRect().center(), 2)));
    EXPECT_EQ(clicks(), 0u) << "a tap on the picture is not a click";
    // The click is recorded on the press itself, by a finger that first touched down while the ad
    // was up, and it leaves the ad open.
    EXPECT_TRUE(filter.Take(event(K::PointerDown, learn, 3)));
    EXPECT_EQ(clicks(), 1u);
    EXPECT_NE(AdService::Showing(), nullptr);
}

}  // namespace
}  // namespace wy
