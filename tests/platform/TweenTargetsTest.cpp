/*
 * Checks the tweens for fading, fill, blend shapes and colour against small fake components. The
 * helpers accept a type by its getter and setter rather than by a base class, which the static
 * assertions pin down at compile time. The tests then run frames on a scene and read the values
 * stored in the fakes, including after an owner is destroyed and with relative, looping tweens.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/core/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenTargets.h"

namespace wy {
namespace {

// Stand-ins for the canvas group, UI image, blend-shape renderer and material still to come.
struct FakeGroup : Component {
    float alpha() const { return value; }
    void SetAlpha(float a) { value = a; }
    float value = 1.f;
};

struct FakeImage : Component {
    float fillAmount() const { return value; }
    void SetFillAmount(float f) { value = f; }
    float value = 0.f;
};

struct FakeMesh : Component {
    float GetBlendShapeWeight(int index) const { return weights[size_t(index)]; }
    void SetBlendShapeWeight(int index, float w) { weights[size_t(index)] = w; }
    // The middle weight starts at 10 rather than 0, so a tween that ignored the start value would
    // give wrong results.
    std::array<float, 3> weights{0.f, 10.f, 0.f};
};

// Not a Component, so a tween on it needs a separate owner whose lifetime it can follow.
struct FakeMaterial {
    Color color() const { return value; }
    void SetColor(Color c) { value = c; }
    Color value{1.f, 1.f, 1.f, 1.f};
};

struct FakeRenderer : Component {
    FakeMaterial material;  // dies with the renderer, as a material instance would
};

struct FakeSprite : Component {
    Color color() const { return value; }
    void SetColor(Color c) { value = c; }
    Color value{0.f, 0.f, 1.f, 1.f};
};

// Has the getter but no setter, so it must be rejected as a fade target.
struct ReadOnlyAlpha {
    float alpha() const { return 1.f; }
};

static_assert(ColorTarget<FakeMaterial> && ColorTarget<FakeSprite>);
static_assert(AlphaTarget<FakeGroup> && FillTarget<FakeImage> && BlendShapeTarget<FakeMesh>);
// The rejected cases matter as much as the accepted ones: a concept that is too loose would let a
// wrong type through to a less clear error.
static_assert(!AlphaTarget<ReadOnlyAlpha> && !AlphaTarget<FakeImage> && !ColorTarget<FakeGroup>);

class TweenTargetsTest : public ::testing::Test {
protected:
    void Run(float seconds, float dt = 0.25f) {
        // The slack absorbs rounding in t, so 0.5 s at the default step gives two frames and not
        // three.
        for (float t = 0.f; t < seconds - 1e-6f; t += dt) scene.RunFrame(dt);
    }

    Scene scene;
};

TEST_F(TweenTargetsTest, EachKindOfTargetReachesItsEnd) {
    GameObject* ui = scene.CreateObject("ui");
    auto* group = ui->AddComponent<FakeGroup>();
    auto* image = ui->AddComponent<FakeImage>();
    auto* mesh = ui->AddComponent<FakeMesh>();
    auto* renderer = ui->AddComponent<FakeRenderer>();
    auto* sprite = ui->AddComponent<FakeSprite>();
    tween::Fade(group, 0.f, 1.f).SetEase(Ease::Linear);
    tween::FillAmount(image, 1.f, 1.f).SetEase(Ease::Linear);
    tween::BlendShapeWeight(mesh, 1, 50.f, 1.f).SetEase(Ease::Linear);
    // The renderer goes first as the owner and the material second as the thing coloured. The
    // sprite below is a component itself and fills both roles.
    tween::ColorTo(renderer, &renderer->material, Color{0.f, 0.f, 0.f, 0.5f}, 1.f).SetEase(Ease::Linear);
    tween::ColorTo(sprite, Color{1.f, 0.f, 0.f, 1.f}, 1.f).SetEase(Ease::Linear);

    Run(0.5f);
    EXPECT_FLOAT_EQ(group->value, 0.5f);
    EXPECT_FLOAT_EQ(image->value, 0.5f);
    // Halfway from 10 to 50 is 30. In the same way the material's alpha, going from 1 to 0.5,
    // stands at 0.75.
    EXPECT_FLOAT_EQ(mesh->weights[1], 30.f);
    EXPECT_EQ(renderer->material.value, (Color{0.5f, 0.5f, 0.5f, 0.75f}));
    EXPECT_EQ(sprite->value, (Color{0.5f, 0.f, 0.5f, 1.f}));

    Run(0.5f);
    EXPECT_EQ(group->value, 0.f);
    EXPECT_EQ(image->value, 1.f);
    EXPECT_EQ(mesh->weights, (std::array<float, 3>{0.f, 50.f, 0.f}));  // only the weight asked for
    EXPECT_EQ(renderer->material.value, (Color{0.f, 0.f, 0.f, 0.5f}));
    EXPECT_EQ(sprite->value, (Color{1.f, 0.f, 0.f, 1.f}));
}

TEST_F(TweenTargetsTest, ATweenDiesWithTheComponentThatOwnsItsTarget) {
    GameObject* ui = scene.CreateObject("ui");
    auto* renderer = ui->AddComponent<FakeRenderer>();
    auto* group = ui->AddComponent<FakeGroup>();
    int completed = 0;
    Tween tint =
        tween::ColorTo(renderer, &renderer->material, Color{0.f, 0.f, 0.f, 0.f}, 1.f).OnComplete([&] {
            ++completed;
        });
    // Loops without end, so it can only become inactive here because its component was destroyed.
    Tween fade = tween::Fade(group, 0.f, 1.f).SetLoops(-1, LoopType::Yoyo);
    Run(0.5f);
    scene.Destroy(renderer);  // the components go; their object stays
    scene.Destroy(group);
    Run(1.f);
    EXPECT_FALSE(tint.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(scene.tweens().ActiveCount(), 0u);
    // A null target gives back an empty handle instead of a tween.
    EXPECT_EQ(tween::Fade(static_cast<FakeGroup*>(nullptr), 0.f, 1.f).id(), TweenId{});
}

TEST_F(TweenTargetsTest, TargetTweensLoopAndGoRelativeLikeAnyOther) {
    GameObject* ui = scene.CreateObject("ui");
    auto* mesh = ui->AddComponent<FakeMesh>();
    // Each of the three loops adds 5 to where the last one ended: 10, 15, 20, 25.
    tween::BlendShapeWeight(mesh, 1, 5.f, 0.5f).SetRelative().SetLoops(3, LoopType::Incremental);
    Run(1.5f);
    EXPECT_EQ(mesh->weights[1], 25.f);
}

}  // namespace
}  // namespace wy
