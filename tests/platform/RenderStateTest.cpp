/*
 * Checks the state that rendering and audio components hold, without drawing anything. Renderers
 * made in a Scene join RenderWorld's list while enabled and take their colour from a material that
 * is shared until one of them asks for its own copy; tweens change that state as RunFrame advances
 * time. The content tests write JSON files into a temporary root, load scenes from them, and
 * compare the resulting components or the error text. The content root and the material cache
 * outlive a Scene, so that fixture restores the one and clears the other after each test.
 */
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioWorld.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/BlendShapeRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenTargets.h"
#include "support/TempDir.h"

namespace wy {
namespace {

namespace fs = std::filesystem;

// Checked while compiling: a type that stops meeting what a tween target needs breaks the build
// here, with a shorter message than a failing tween call would give.
static_assert(ColorTarget<MeshRenderer> && AlphaTarget<MeshRenderer> && ColorTarget<Material>);
static_assert(BlendShapeTarget<BlendShapeRenderer>);

// The tolerance is far below one 8-bit colour step (1/255 is about 0.004), so neighbouring hex
// colours still count as different.
void ExpectColor(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f);
    EXPECT_NEAR(actual.g, expected.g, 1e-4f);
    EXPECT_NEAR(actual.b, expected.b, 1e-4f);
    EXPECT_NEAR(actual.a, expected.a, 1e-4f);
}

// The caller picks the tolerance because points that went through a projection and back lose more
// precision than those projected once.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Red and blue differ in two channels, so halfway between them is {0.5, 0, 0.5}, which neither end
// could be mistaken for.
const Color kRed{1.f, 0.f, 0.f, 1.f};
const Color kBlue{0.f, 0.f, 1.f, 1.f};

class MaterialTest : public ::testing::Test {
protected:
    MeshRenderer* Renderer(const char* name) {
        return scene.CreateObject(name)->AddComponent<MeshRenderer>();
    }
    Scene scene;
};

TEST_F(MaterialTest, RenderersShareUntilOneAsksForItsOwnCopy) {
    // The test keeps its own shared_ptr, so shared stays valid for comparison whatever the
    // renderers hold.
    auto shared = std::make_shared<Material>(kBlue);
    MeshRenderer* a = Renderer("a");
    MeshRenderer* b = Renderer("b");
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    b->sharedMaterial()->SetTexture("textures/belt.png");  // a shared change reaches every user
    EXPECT_EQ(a->sharedMaterial()->texture(), "textures/belt.png");

    // The pointer belongs to the renderer and is good only while the renderer keeps its copy; the
    // SetSharedMaterial call at the end of this test drops it.
    Material* own = a->material();
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(*own, *shared);             // a copy of the values at that moment
    EXPECT_EQ(a->material(), own);        // made once
    EXPECT_EQ(a->sharedMaterial(), own);  // and drawn from then on

    a->SetColor(kRed);
    own->SetTextureOffset({0.25f, 0.f});
    ExpectColor(b->color(), kBlue);
    ExpectColor(shared->color(), kBlue);
    EXPECT_EQ(shared->textureOffset(), Vec2(0.f));
    EXPECT_EQ(b->sharedMaterial(), shared.get());
    // Reading b's colour and shared material must not have made a copy; only material() or a
    // change through the renderer does.
    EXPECT_FALSE(b->material.instanced());

    a->SetSharedMaterial(shared);  // back to sharing, its copy dropped
    ExpectColor(a->color(), kBlue);
    EXPECT_FALSE(a->material.instanced());
}

TEST_F(MaterialTest, ColourTweenChangesOnlyTheTweenedRenderer) {
    auto shared = std::make_shared<Material>(kBlue);
    MeshRenderer* tweened = Renderer("tweened");
    MeshRenderer* other = Renderer("other");
    tweened->SetSharedMaterial(shared);
    other->SetSharedMaterial(shared);

    // Linear easing makes the halfway value easy to state: 0.5 s of 1 s from blue to red is {0.5,
    // 0, 0.5, 1}. The tween writes through the renderer, which gives it its own copy and leaves
    // the shared material blue.
    tween::ColorTo(tweened, kRed, 1.f).SetEase(Ease::Linear);
    scene.RunFrame(0.5f);
    ExpectColor(tweened->color(), {0.5f, 0.f, 0.5f, 1.f});
    scene.RunFrame(0.5f);
    ExpectColor(tweened->color(), kRed);
    ExpectColor(other->color(), kBlue);
    ExpectColor(shared->color(), kBlue);

    // A tween on a material itself dies with the renderer that owns it.
    Material* own = tweened->material();
    // The first argument is the owner whose end stops the tween; the second is the material being
    // changed.
    tween::ColorTo(tweened, own, kBlue, 1.f).SetEase(Ease::Linear);
    scene.RunFrame(0.25f);
    scene.Destroy(tweened->gameObject());
    // Destruction takes effect at the end of this frame, so the next frame is the first in which a
    // tween still running would write to a material that is gone.
    scene.RunFrame(0.25f);
    scene.RunFrame(0.25f);
    ExpectColor(other->color(), kBlue);
}

TEST_F(MaterialTest, LiveListsFollowEnableAndDisable) {
    MeshRenderer* a = Renderer("a");
    auto* blend = scene.CreateObject("b")->AddComponent<BlendShapeRenderer>();
    RenderWorld& world = scene.Service<RenderWorld>();
    // A BlendShapeRenderer counts as a MeshRenderer and shares the same list.
    ASSERT_EQ(world.renderers().size(), 2u);
    a->SetEnabled(false);
    ASSERT_EQ(world.renderers().size(), 1u);
    EXPECT_EQ(world.renderers()[0].get(), blend);
    a->SetEnabled(true);
    // Deactivating the object takes its renderer off the list just as disabling the component
    // does.
    blend->gameObject()->SetActive(false);
    ASSERT_EQ(world.renderers().size(), 1u);
    EXPECT_EQ(world.renderers()[0].get(), a);
    scene.Destroy(a->gameObject());
    // Destroy is deferred, so a frame has to run before the list is empty.
    scene.RunFrame(0.1f);
    EXPECT_TRUE(world.renderers().empty());

    // Leaving from the middle keeps the others' order; coming back joins at the end.
    std::vector<MeshRenderer*> made = {Renderer("p"), Renderer("q"), Renderer("r"), Renderer("s")};
    // From p, q, r, s: q leaves (p, r, s), r leaves (p, s), then q returns at the end (p, s, q).
    // Enabling q a second time must not add it twice.
    made[1]->SetEnabled(false);
    made[2]->SetEnabled(false);
    made[1]->SetEnabled(true);
    made[1]->SetEnabled(true);
    std::vector<MeshRenderer*> order;
    for (const Ref<MeshRenderer>& r : world.renderers()) order.push_back(r.get());
    EXPECT_EQ(order, (std::vector<MeshRenderer*>{made[0], made[3], made[1]}));
}

TEST(BlendShapeRendererTest, WeightsClampAndBadIndicesAreReported) {
    Scene scene;
    auto* r = scene.CreateObject("Crusher")->AddComponent<BlendShapeRenderer>();
    r->blendShapes = {{"open", 0.f}, {"squash", 20.f}};
    EXPECT_EQ(r->GetBlendShapeIndex("squash"), 1);
    EXPECT_EQ(r->GetBlendShapeIndex("none"), -1);
    // The tween runs from 20 to the unclamped 120, so halfway is 20 + 100 * 0.5 = 70; clamping the
    // target first would have given 60. Each weight is clamped as it is written, which is why the
    // end value is 100.
    tween::BlendShapeWeight(r, 1, 120.f, 1.f).SetEase(Ease::Linear);
    scene.RunFrame(0.5f);
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(1), 70.f);
    scene.RunFrame(0.5f);
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(1), 100.f);

    // Capture starts after the tween, so only the two calls with the bad index can be counted: one
    // set and one get.
    LogCapture log;
    r->SetBlendShapeWeight(5, 10.f);
    EXPECT_EQ(r->GetBlendShapeWeight(5), 0.f);
    EXPECT_EQ(log.Count("no blend shape 5"), 1);  // once, not every frame of a tween
}

// The parameter is the value of orthographic, so each check runs under both projections.
class CameraTest : public ::testing::TestWithParam<bool> {};

TEST_P(CameraTest, ScreenPointsAndRaysAgree) {
    Scene scene;
    GameObject* object = scene.CreateObject("Main Camera");
    object->tag = "MainCamera";
    object->transform()->SetPosition({0, 10, -10});
    object->transform()->SetEulerAngles({45, 0, 0});
    auto* camera = object->AddComponent<Camera>();
    camera->orthographic = GetParam();
    // main() finds the camera by its MainCamera tag, and only while the camera is enabled.
    ASSERT_EQ(Camera::main(), camera);

    // A point on the view axis must land in the middle of the screen, and its z is the distance
    // along that axis, here 8.
    Vec3 ahead = object->transform()->position() + object->transform()->forward() * 8.f;
    Vec3 centre = camera->WorldToScreenPoint(ahead);
    ExpectNear(centre, {Screen::width / 2.f, Screen::height / 2.f, 8.f}, 1e-3f);

    Vec3 right = camera->WorldToScreenPoint({3, 0, 2});
    EXPECT_GT(right.x, Screen::width / 2.f);  // the world's +X is the screen's right
    Ray ray = camera->ScreenPointToRay({right.x, right.y});
    // Projects the world point onto the ray, giving the ray's nearest point to it. If the ray
    // really passes through that pixel, the nearest point is the world point itself. The formula
    // relies on direction having length 1.
    Vec3 onRay = ray.origin + ray.direction * glm::dot(Vec3(3, 0, 2) - ray.origin, ray.direction);
    ExpectNear(onRay, {3, 0, 2}, 1e-2f);
    // Passes z along as well, since the depth is what picks one point out of the ray.
    ExpectNear(camera->ScreenToWorldPoint(right), {3, 0, 2}, 1e-2f);

    Vec3 behind =
        camera->WorldToScreenPoint(object->transform()->position() - object->transform()->forward());
    // The sign of z is how callers tell a point behind the camera from one in front.
    EXPECT_LT(behind.z, 0.f);

    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The tag changes while the camera is disabled, so enabling it again must look at the current
    // tag and not at what it was before.
    object->tag = "Untagged";
    camera->SetEnabled(true);
    EXPECT_EQ(Camera::main(), nullptr);  // only a camera tagged MainCamera is the main one
}

INSTANTIATE_TEST_SUITE_P(Projections, CameraTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Orthographic" : "Perspective"; });

// Content authored in a temporary content root.
class RenderContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before SetRoot replaces it, so that TearDown can put it back.
        previousRoot_ = Assets::Root();
        Write("materials/brick.json",
              R"({"color": "#C04020", "texture": "textures/brick.png", "tiling": [2, 1]})");
        // A material whose tiling has the wrong type. It does no harm until something names it,
        // which the error test does.
        Write("materials/bad.json", R"({"tiling": "wide"})");
        // The text is not a real image: loading checks that the texture exists but does not decode
        // it.
        Write("textures/brick.png", "png");
        Write("meshes/crate.obj", "o crate");
        Assets::SetRoot(dir_.path());
    }
    void TearDown() override {
        Assets::SetRoot(previousRoot_);
        // Without this, a later test asking for "brick" could be given the material read from this
        // test's files.
        MaterialLibrary::ClearCache();
    }
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((dir_.path() / path).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(dir_.path() / path) << text;
    }
    // One scene file with one object holding `component`.
    std::vector<ContentError> LoadOne(const std::string& file, const std::string& component) {
        // file has no extension, matching what LoadScene takes; the error text later shows it with
        // .json added.
        Write(file + ".json", R"({"objects": [{"name": "Thing", "components": [)" + component + "]}]}");
        std::vector<ContentError> errors;
        Assets::LoadScene(scene, file, &errors);
        return errors;
    }

    // Members are destroyed in reverse order, so the scene goes before the directory its content
    // came from.
    test::TempDir dir_{"render-content"};
    fs::path previousRoot_;
    Scene scene;
};

TEST_F(RenderContentTest, SceneAuthorsRenderersWithNamedAndInlineMaterials) {
    // The two walls name the same material file and the two belts spell out equal inline
    // materials, to compare how each kind is shared. Wall B leaves out its mesh to show the
    // default.
    Write("yard.json", R"({"objects": [
      {"name": "Wall A", "components": [{"type": "MeshRenderer", "mesh": "meshes/crate.obj",
          "material": "brick"}]},
      {"name": "Wall B", "components": [{"type": "MeshRenderer", "material": "brick", "castShadows": false}]},
      {"name": "Belt", "components": [{"type": "MeshRenderer", "mesh": "plane",
          "material": {"color": [0.2, 0.2, 0.2], "texture": "textures/brick.png", "offset": [0.5, 0]}}]},
      {"name": "Belt 2", "components": [{"type": "MeshRenderer", "mesh": "plane",
          "material": {"color": [0.2, 0.2, 0.2], "texture": "textures/brick.png", "offset": [0.5, 0]}}]},
      {"name": "Jaw", "components": [{"type": "BlendShapeRenderer", "mesh": "meshes/crate.obj",
          "blendShapes": [{"name": "open"}, {"name": "bite", "weight": 40}]}]},
      {"name": "Dust", "components": [{"type": "ParticleSystem", "loop": false, "shape": "Sphere",
          "rateOverTime": 0, "startSize": [0.1, 0.3], "startColor": [[1, 1, 1], "#808080"],
          "bursts": [{"count": [4, 8]}]}]},
      {"name": "Horn", "components": [{"type": "AudioSource", "clip": "horn", "playOnAwake": false}]}
    ]})");
    std::vector<ContentError> errors;
    // The streamed part is evaluated only on failure, so errors[0] is not read when the list is
    // empty.
    ASSERT_TRUE(Assets::LoadScene(scene, "yard", &errors)) << errors[0].ToString();

    auto* a = scene.Find("/Wall A")->GetComponent<MeshRenderer>();
    auto* b = scene.Find("/Wall B")->GetComponent<MeshRenderer>();
    EXPECT_EQ(a->mesh.name, "meshes/crate.obj");
    EXPECT_EQ(b->mesh.name, "cube");
    EXPECT_FALSE(b->castShadows);
    ASSERT_EQ(a->sharedMaterial(), b->sharedMaterial());  // one material per file
    const Material& brick = *a->sharedMaterial();
    EXPECT_EQ(brick.name(), "brick");
    ExpectColor(brick.color(), {0xC0 / 255.f, 0x40 / 255.f, 0x20 / 255.f, 1.f});
    EXPECT_EQ(brick.texture(), "textures/brick.png");
    EXPECT_EQ(brick.textureScale(), Vec2(2.f, 1.f));

    auto* belt = scene.Find("/Belt")->GetComponent<MeshRenderer>();
    // Two inline materials with equal values end up as one object, though they have no name to be
    // matched by.
    EXPECT_EQ(belt->sharedMaterial(), scene.Find("/Belt 2")->GetComponent<MeshRenderer>()->sharedMaterial());
    EXPECT_EQ(belt->sharedMaterial()->textureOffset(), Vec2(0.5f, 0.f));
    EXPECT_TRUE(belt->sharedMaterial()->name().empty());

    // Asking a for its own material splits it from brick; b stays on the shared one.
    a->material()->SetColor(kRed);
    EXPECT_NE(b->color(), kRed);

    // The console reads and writes the same forms by name.
    const TypeInfo* type = TypeRegistry::Of(*b);
    // An untouched named material reads back as its name, while a's changed copy has to be written
    // out as an object.
    EXPECT_EQ(type->FindField("material")->Get(*b), "brick");
    EXPECT_EQ(type->FindField("material")->Get(*a)["color"], nlohmann::json({1.f, 0.f, 0.f, 1.f}));
    std::string error;
    // Giving only a colour is enough for an inline material; b leaves the shared brick for it.
    EXPECT_TRUE(type->FindField("material")->Set(*b, {{"color", "#0000FF"}}, ResolveContext(&scene), &error))
        << error;
    ExpectColor(b->color(), kBlue);

    auto* jaw = scene.Find("/Jaw")->GetComponent<BlendShapeRenderer>();
    ASSERT_EQ(jaw->blendShapeCount(), 2);
    EXPECT_EQ(jaw->GetBlendShapeWeight(jaw->GetBlendShapeIndex("bite")), 40.f);

    auto* dust = scene.Find("/Dust")->GetComponent<ParticleSystem>();
    EXPECT_EQ(dust->startSize, FloatRange(0.1f, 0.3f));
    EXPECT_EQ(dust->startColor.max, (Color{128 / 255.f, 128 / 255.f, 128 / 255.f, 1.f}));
    // rateOverTime is 0, so the particles all come from the one burst. Its count is picked from 4
    // to 8, hence bounds instead of an exact number.
    scene.RunFrame(0.1f);
    EXPECT_GE(dust->particleCount(), 4);
    EXPECT_LE(dust->particleCount(), 8);

    RenderWorld& world = scene.Service<RenderWorld>();
    // The two walls, the two belts and Jaw, which is a BlendShapeRenderer.
    EXPECT_EQ(world.renderers().size(), 5u);
    EXPECT_EQ(world.particleSystems().size(), 1u);
    // The source is listed even though playOnAwake false keeps it silent.
    ASSERT_EQ(scene.Service<AudioWorld>().sources().size(), 1u);
    EXPECT_FALSE(scene.Service<AudioWorld>().sources()[0]->isPlaying());
}

TEST_F(RenderContentTest, BadValuesNameTheFileAndPointer) {
    struct Case {
        const char* component;
        const char* where;  // "file#pointer: " the error starts with
        const char* says;
    };
    // The pointer goes as deep as the scene file allows. A fault in an inline material points at
    // its key, such as /material/color; a fault in a named material points at /material, and the
    // place inside the material's own file moves into the message.
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "material": {"color": [2, 0, 0]}})",
         "#/objects/0/components/0/material/color: ", "0..1"},
        {R"({"type": "MeshRenderer", "material": {"colour": [1, 0, 0]}})",
         "#/objects/0/components/0/material/colour: ", "no key \"colour\""},
        {R"({"type": "MeshRenderer", "material": {"texture": "textures/none.png"}})",
         "#/objects/0/components/0/material/texture: ", "does not exist"},
        {R"({"type": "MeshRenderer", "material": "missing"})",
         "#/objects/0/components/0/material: ", "material \"missing\""},
        {R"({"type": "MeshRenderer", "material": "bad"})",
         "#/objects/0/components/0/material: ", "materials/bad.json#/tiling: "},
        {R"({"type": "MeshRenderer", "material": "../secrets"})",
         "#/objects/0/components/0/material: ", "leaves the content root"},
        {R"({"type": "MeshRenderer", "material": 3})",
         "#/objects/0/components/0/material: ", "material name"},
        {R"({"type": "MeshRenderer", "mesh": "cub"})", "#/objects/0/components/0/mesh: ", "generated mesh"},
        {R"({"type": "MeshRenderer", "mesh": "meshes/none.obj"})",
         "#/objects/0/components/0/mesh: ", "does not exist"},
        {R"({"type": "BlendShapeRenderer", "blendShapes": [{"name": "a", "weight": 101}]})",
         "#/objects/0/components/0/blendShapes/0/weight: ", "0..100"},
        {R"({"type": "ParticleSystem", "bursts": [{"count": 5, "cycles": 0}]})",
         "#/objects/0/components/0/bursts/0/cycles: ", "1 or more"},
        {R"({"type": "ParticleSystem", "startLifetime": [3, 1]})",
         "#/objects/0/components/0/startLifetime: ", "min above max"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case gets its own file, so the expected start of the first one is
        // "bad_0.json#/objects/0/...".
        std::string file = "bad_" + std::to_string(i);
        std::vector<ContentError> errors = LoadOne(file, cases[i].component);
        // One fault must give one error. ASSERT is used because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << cases[i].component;
        std::string text = errors[0].ToString();
        EXPECT_EQ(text.rfind(file + ".json" + cases[i].where, 0), 0u) << text;
        EXPECT_NE(text.find(cases[i].says), std::string::npos) << text;
    }
    // The same scene was used throughout, so this shows that none of the failed loads left an
    // object behind.
    EXPECT_EQ(scene.objectCount(), 0u);
}

}  // namespace
}  // namespace wy
