/*
 * Draws one fixed scene that touches many parts of the renderer and compares the picture with a
 * stored PNG. BuildTestScene places the objects through the small helpers, a single frame is run,
 * and Draw reads the result back at 360x640. Compare then counts the pixels that moved too far,
 * and a small share of them is allowed. The picture depends on fixed positions, a fixed random
 * seed and a fixed time step, so changing any of these, or the default values of the components
 * used, calls for a new reference.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "render/RenderFixture.h"

namespace wy {
namespace {

namespace fs = std::filesystem;

// Per channel, a few llvmpipe versions apart; and the share of pixels allowed past that.
constexpr int kChannelTolerance = 16;
constexpr double kDifferingShare = 0.005;

// The mesh name doubles as the object's name. Generated meshes are one unit in size and centred,
// so the scale is the size in the world and half the height is the y that stands a shape on the
// ground: the cylinder is 1.5 tall and sits at 0.75.
GameObject* Shape(Scene& scene, const char* mesh, Vec3 at, Vec3 scale, Color color, Vec3 euler = Vec3(0.f)) {
    GameObject* o = scene.CreateObject(mesh);
    o->transform()->SetPosition(at);
    o->transform()->SetLocalScale(scale);
    o->transform()->SetRotation(math::Euler(euler));
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = MeshName{mesh};
    r->SetSharedMaterial(MaterialLibrary::Shared(Material(color)));
    return o;
}

void AddCamera(Scene& scene, Vec3 at, Vec3 euler) {
    GameObject* o = scene.CreateObject("Main Camera");
    o->tag = "MainCamera";
    o->transform()->SetPosition(at);
    o->transform()->SetRotation(math::Euler(euler));
    o->AddComponent<Camera>();
}

// The angles are fixed and the light's other values are left at their defaults, so a change to
// those defaults shows up in the picture.
void AddLight(Scene& scene) {
    GameObject* o = scene.CreateObject("Sun");
    o->transform()->SetRotation(math::Euler({50.f, -35.f, 0.f}));
    o->AddComponent<Light>();
}

// Both anchors are the same point, so the rectangle keeps the given size whatever its parent
// measures, and the position is an offset from that point. The coin hangs from the right edge, so
// its x is negative.
RectTransform* UiRect(GameObject* o, Vec2 anchor, Vec2 position, Vec2 size) {
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return r;
}

// A small yard: ground, a brick wall, round shapes, a ramp, a label, dust, and a few UI elements.
void BuildTestScene(Scene& scene) {
    // Seeded before the particles are emitted further down, so any random numbers they take are
    // the same in each run.
    Random::InitState(7);
    // From 9 up and 11 back, the line to the origin drops about 39 degrees, so a pitch of 38 keeps
    // the yard near the middle of the view.
    AddCamera(scene, {0.f, 9.f, -11.f}, {38.f, 0.f, 0.f});
    AddLight(scene);
    Shape(scene, "plane", {0, 0, 0}, {30, 1, 30}, {0.55f, 0.78f, 0.42f, 1.f});
    // Bricks are 0.8 by 0.38 at steps of 0.82 and 0.4, which leaves a gap of 0.02 both ways. Odd
    // rows shift by 0.4, half a brick, so the joints alternate.
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 5; ++i)
            Shape(scene, "cube", {-3.f + float(i) * 0.82f + (row % 2) * 0.4f, 0.2f + float(row) * 0.4f, 2.f},
                  {0.8f, 0.38f, 0.5f}, {0.86f, 0.42f, 0.3f, 1.f});
    Shape(scene, "cylinder", {2.5f, 0.75f, 1.f}, {1.2f, 1.5f, 1.2f}, {0.95f, 0.8f, 0.25f, 1.f});
    Shape(scene, "sphere", {1.f, 0.6f, -1.5f}, {1.2f, 1.2f, 1.2f}, {0.35f, 0.6f, 0.95f, 1.f});
    Shape(scene, "cone", {-2.5f, 0.75f, -1.f}, {1.f, 1.5f, 1.f}, {0.95f, 0.55f, 0.2f, 1.f});
    Shape(scene, "wedge", {3.5f, 0.5f, -2.f}, {1.5f, 1.f, 2.f}, {0.7f, 0.7f, 0.75f, 1.f}, {0.f, -30.f, 0.f});
    // Its alpha of 0.5 brings a see-through surface into the picture along with the solid ones.
    Shape(scene, "cube", {-1.f, 0.5f, -2.5f}, {1.f, 1.f, 1.f}, {0.95f, 0.95f, 0.95f, 0.5f}, {0.f, 20.f, 0.f});

    GameObject* label = scene.CreateObject("Label");
    label->transform()->SetPosition({0.f, 2.6f, 2.f});
    auto* text = label->AddComponent<TextLabel>();
    text->text = "Depot 42";
    text->size = 0.7f;

    GameObject* dust = scene.CreateObject("Dust");
    dust->transform()->SetPosition({2.5f, 1.8f, 1.f});
    auto* particles = dust->AddComponent<ParticleSystem>();
    // Neither starting by itself nor a steady rate may add particles, so the picture holds the 12
    // emitted below. With a speed of 0 they stay where they were emitted.
    particles->playOnAwake = false;
    particles->rateOverTime = 0.f;
    particles->startSpeed = FloatRange(0.f);
    particles->startSize = FloatRange(0.6f);
    particles->startColor = ColorRange(Color{0.9f, 0.85f, 0.75f, 0.8f});
    particles->shape = ParticleShape::Sphere;
    particles->Emit(12);

    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* panel = scene.CreateObject("Panel", canvas->transform());
    UiRect(panel, {0.5f, 1.f}, {0.f, -150.f}, {700.f, 180.f});
    auto* image = panel->AddComponent<UIImage>();
    image->sprite = AssetName{"rounded"};
    image->tint = {0.15f, 0.2f, 0.3f, 0.85f};
    GameObject* caption = scene.CreateObject("Caption", panel->transform());
    auto* words = caption->AddComponent<UIText>();
    words->text = "Bricks 12/40";
    words->fontSize = 80.f;
    GameObject* ring = scene.CreateObject("Timer", canvas->transform());
    UiRect(ring, {0.f, 0.f}, {180.f, 180.f}, {220.f, 220.f});
    auto* timer = ring->AddComponent<UIImage>();
    timer->sprite = AssetName{"circle"};
    timer->tint = {1.f, 0.8f, 0.2f, 1.f};
    timer->fillMethod = FillMethod::Radial360;
    timer->fillOrigin = FillOrigin::Top;
    // Filled to 0.7 of a full turn from the top, 252 degrees, so the picture shows a gap of 108
    // degrees whose place depends on the fill origin and direction.
    timer->SetFillAmount(0.7f);
    GameObject* coin = scene.CreateObject("Coin", canvas->transform());
    UiRect(coin, {1.f, 0.f}, {-180.f, 180.f}, {180.f, 180.f});
    coin->AddComponent<UIImage>()->sprite = AssetName{"coin"};
}

// The worst value covers the whole picture, including pixels inside the tolerance, so it can be 10
// while the count is 0.
struct Difference {
    int differing = 0;
    int worst = 0;
};

// Both images must have the same size, because the second is read at the first one's offsets. A
// pixel is judged by its worst colour channel and alpha is ignored: channels off by 10, 17 and 0
// count as one differing pixel, while 10, 16 and 0 don't.
Difference Compare(const render::Image& a, const render::Image& b) {
    Difference d;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
        d.worst = std::max(d.worst, worst);
        if (worst > kChannelTolerance) ++d.differing;
    }
    return d;
}

class RenderScene : public test::RenderTest {};

TEST_F(RenderScene, TestSceneMatchesItsReference) {
    Scene scene;
    BuildTestScene(scene);
    // One frame is run so the components get an update before the draw; the step is a constant,
    // not real time, so the result can be repeated.
    scene.RunFrame(1.f / 60.f);
    render::Image actual = Draw(scene, 360, 640);

    fs::path reference = fs::path(WY_SOURCE_DIR) / "tests/fixtures/render/test_scene.png";
    fs::path review = fs::path(WY_BINARY_DIR) / "render-review/test_scene.png";
    render::Image expected;
    std::string error;
    bool haveReference = render::ReadPng(reference, expected, error);
    // The sizes are compared first, since Compare can't take images of different sizes.
    bool same = haveReference && expected.width == actual.width && expected.height == actual.height;
    Difference d;
    if (same) {
        d = Compare(actual, expected);
        // At 360x640 there are 230400 pixels, so up to 1152 may differ.
        same = d.differing <= int(kDifferingShare * actual.width * actual.height);
    }
    // Kept every run, so a change that stays inside the tolerance can still be looked at.
    fs::create_directories(review.parent_path());
    // Kept apart from the read error, which the message below still has to show.
    std::string writeError;
    EXPECT_TRUE(render::WritePng(review, actual, writeError)) << writeError;
    // Comes after the write because ASSERT leaves the test: on a first run, without a reference,
    // the new picture must already be on disk.
    ASSERT_TRUE(haveReference) << error << "; the picture drawn now is " << review
                               << ": look at it, and copy it there when it is right";
    EXPECT_TRUE(same) << d.differing << " pixels differ by more than " << kChannelTolerance << " (worst "
                      << d.worst << "); the picture drawn now is " << review;
}

}  // namespace
}  // namespace wy
