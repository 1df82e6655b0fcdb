/*
 * Changes one piece of state between draws and samples a few pixels to see that the picture
 * follows. One test moves a blend shape weight on a mesh written to a temporary content folder,
 * the other disables a button and presses a finger on a joystick zone. Points are given as
 * fractions of the picture, with v measured from the bottom. The asset root and the pointer are
 * shared by the whole program, so each test puts back what it changed.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/content/Assets.h"
#include "platform/render/BlendShapeRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "render/RenderFixture.h"
#include "support/TempDir.h"

namespace wy {
namespace {

constexpr int kW = 180, kH = 320;

// Image rows run from the top while v runs from the bottom, hence 1 - v. In a 180x320 picture
// (0.5, 0.5) reads column 90, row 160. The clamp keeps v = 0 on the last row, 319, instead of one
// past it.
int Red(const render::Image& image, float u, float v) {
    int x = std::clamp(int(u * float(image.width)), 0, image.width - 1);
    int y = std::clamp(int((1.f - v) * float(image.height)), 0, image.height - 1);
    return image.rgba[size_t(y * image.width + x) * 4];
}

// Red and nothing else: a red surface, lit or not, and never the sky.
bool Reddish(const render::Image& image, float u, float v) {
    int x = std::clamp(int(u * float(image.width)), 0, image.width - 1);
    int y = std::clamp(int((1.f - v) * float(image.height)), 0, image.height - 1);
    const uint8_t* p = &image.rgba[size_t(y * image.width + x) * 4];
    // Compares the channels by ratio so that shading doesn't matter: a red of 90 needs green and
    // blue below 30.
    return p[0] > 60 && p[1] < p[0] / 3 && p[2] < p[0] / 3;
}

// Anchors at the parent's two corners with no extra size make the rectangle as large as its
// parent. Used for the joystick zone, it lets a finger land anywhere on the canvas.
GameObject* Stretched(Scene& scene, const char* name, Transform* parent) {
    GameObject* o = scene.CreateObject(name, parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = Vec2(0.f);
    r->anchorMax = Vec2(1.f);
    r->sizeDelta = Vec2(0.f);
    return o;
}

class RenderStates : public test::RenderTest {};

TEST_F(RenderStates, BlendShapesMoveTheDrawnSurface) {
    test::TempDir content("blend");
    std::filesystem::create_directories(content.path() / "meshes");
    // A flat red panel facing +Z low in the view, whose "up" shape lifts it into the top half.
    std::ofstream(content.path() / "meshes/panel.obj")
        << "v -1 -1.2 0\nv 1 -1.2 0\nv 1 -0.3 0\nv -1 -0.3 0\n"
           "f 1 2 3 4\n"
           "o blend.up\nv -1 0.3 0\nv 1 0.3 0\nv 1 1.2 0\nv -1 1.2 0\n";
    // The mesh path below is relative to this root, so the old one comes back after the last draw.
    std::filesystem::path oldRoot = Assets::Root();
    Assets::SetRoot(content.path());
    Scene scene;
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    camera->transform()->SetPosition({0.f, 0.f, 3.f});
    // The half turn makes the camera at z = 3 look back along -Z at the panel's front.
    camera->transform()->SetRotation(math::Euler({0.f, 180.f, 0.f}));
    camera->AddComponent<Camera>();
    auto* panel = scene.CreateObject("Panel")->AddComponent<BlendShapeRenderer>();
    panel->mesh = MeshName{"meshes/panel.obj"};
    panel->SetSharedMaterial(MaterialLibrary::Shared(Material({1.f, 0.f, 0.f, 1.f})));
    panel->blendShapes = {BlendShape{"up", 0.f}};

    render::Image down = Draw(scene, kW, kH);
    panel->SetBlendShapeWeight(0, 100.f);
    render::Image up = Draw(scene, kW, kH);
    // The shape raises each corner by 1.5, so half the weight adds 0.75 and the panel spans -0.45
    // to 0.45, across the middle of the view.
    panel->SetBlendShapeWeight(0, 50.f);
    render::Image half = Draw(scene, kW, kH);
    Assets::SetRoot(oldRoot);

    EXPECT_TRUE(Reddish(down, 0.5f, 0.3f));
    EXPECT_FALSE(Reddish(down, 0.5f, 0.7f));
    EXPECT_TRUE(Reddish(up, 0.5f, 0.7f)) << "weight 100: the panel is where the shape puts it";
    EXPECT_FALSE(Reddish(up, 0.5f, 0.3f));
    EXPECT_TRUE(Reddish(half, 0.5f, 0.5f)) << "weight 50: half way";
    EXPECT_FALSE(Reddish(half, 0.5f, 0.2f));
}

TEST_F(RenderStates, ButtonsTintTheirGraphicAndTheJoystickShowsUnderTheFinger) {
    Scene scene;
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* zone = Stretched(scene, "Zone", canvas->transform());
    zone->AddComponent<FloatingJoystick>();
    GameObject* buttonObject = scene.CreateObject("Button", canvas->transform());
    auto* rect = buttonObject->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = Vec2(0.5f, 1.f);
    rect->anchoredPosition = Vec2(0.f, -200.f);
    rect->sizeDelta = Vec2(600.f, 200.f);
    auto* image = buttonObject->AddComponent<UIImage>();
    image->tint = {1.f, 0.f, 0.f, 1.f};
    auto* button = buttonObject->AddComponent<Button>();
    scene.RunFrame(1.f / 60.f);

    render::Image idle = Draw(scene, kW, kH);
    // The button hangs 200 units below the top of a screen 1920 units high, which is what 180x320
    // pixels map to. That gives v of about 0.896, or row 33 of the picture.
    const float buttonV = 1.f - 200.f / 1920.f;
    // No frame runs before the next draw, so drawing has to take the tint from the button's
    // current state.
    button->interactable = false;
    render::Image disabled = Draw(scene, kW, kH);
    EXPECT_GT(Red(idle, 0.5f, buttonV), 230);
    EXPECT_LT(Red(disabled, 0.5f, buttonV), 230) << "a disabled button draws with its disabled tint";

    // Nothing of the joystick shows until a finger is down; then the stick is drawn at the finger.
    EXPECT_LT(Red(idle, 0.3f, 0.3f), 200);
    // The pointer is placed in screen units, which the Draw above set to 1080x1920, so this is
    // about (324, 576), the same point that is sampled before and after.
    Input::InjectPointerDown(Vec2(0.3f * float(Screen::width), 0.3f * float(Screen::height)));
    scene.RunFrame(1.f / 60.f);
    render::Image held = Draw(scene, kW, kH);
    EXPECT_GT(Red(held, 0.3f, 0.3f), 200);
    // Releases the finger and runs a frame so the joystick sees it, leaving no press behind for a
    // later test.
    Input::InjectPointerUp();
    scene.RunFrame(1.f / 60.f);
}

}  // namespace
}  // namespace wy
