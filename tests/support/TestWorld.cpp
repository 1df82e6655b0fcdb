/*
 * Builds and tears down the world that a test plays in. Open brings up input, the store, the
 * services, the scene and the joystick helper in that order, and Close undoes them in reverse.
 * Stepping, input and loading then act on the current scene, which Restart replaces, so pointers
 * into the old one must not be kept.
 */
#include "support/TestWorld.h"

#include <cmath>
#include <fstream>

#include "platform/content/Assets.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"

namespace wy::test {

TestWorld::TestWorld(const std::filesystem::path& contentRoot) {
    if (!contentRoot.empty()) Assets::SetRoot(contentRoot);
    Open();
}

TestWorld::~TestWorld() {
    Close();
}

void TestWorld::Open() {
    Input::Reset();
    Prefs::Open(save_.path());
    // The game's tests see every interstitial the game asks for; the ad pacing has tests of its own.
    if (!std::filesystem::exists(save_.path() / "settings.json"))
        std::ofstream(save_.path() / "settings.json")
            << R"({"ads": {"interstitial": {"firstAfterSeconds": 0, "minGapSeconds": 0, "fromLevel": 0}}})";
    Services::Open(save_.path(), std::filesystem::path(WY_SOURCE_DIR) / "content" / "settings.json");
    scene_ = std::make_unique<Scene>();
    Services::Attach(*scene_);
    joystick_ = std::make_unique<JoystickGesture>(*scene_);
}

void TestWorld::Close() {
    // The gesture was built on the scene, so it goes first; the scene goes before the services
    // attached to it.
    joystick_.reset();
    scene_.reset();
    Services::Close();
    Prefs::Close();
    Input::Reset();
}

void TestWorld::Restart() {
    Close();
    Open();
}

bool TestWorld::Load(std::string_view path) {
    // errors() therefore describes the latest load only.
    errors_.clear();
    return Assets::LoadScene(*scene_, path, &errors_);
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) scene_->RunFrame(kFrame);
}

void TestWorld::StepSeconds(float seconds) {
    // The small subtraction keeps rounding from adding a frame: 0.5 s may divide to just over 30
    // and must still give 30, while 0.51 s (30.6) gives 31.
    Step(int(std::ceil(seconds / kFrame - 1e-4f)));
}

void TestWorld::PointerDown(Vec2 screen) {
    Input::InjectPointerDown(screen);
}
void TestWorld::PointerMove(Vec2 screen) {
    Input::InjectPointerMove(screen);
}
void TestWorld::PointerUp() {
    Input::InjectPointerUp();
    // A raw release bypasses the joystick helper, so it is told separately to drop its press.
    joystick_->Forget();
}
GameObject* TestWorld::AddRect(const char* name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax,
                               Vec2 size) {
    GameObject* o = scene().CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->sizeDelta = size;
    return o;
}

Transform* TestWorld::AddCanvasWithJoystick() {
    Transform* canvas = scene().CreateObject("Canvas")->transform();
    canvas->gameObject()->AddComponent<Canvas>();
    // The stick spans the full width and the lower half of the canvas. The base, 300 units wide,
    // is centred in it, and the 120-unit handle is a child of the base.
    GameObject* stick = AddRect("Stick", canvas, {0, 0}, {1, .5f}, {0, 0});
    auto* joystick = stick->AddComponent<FloatingJoystick>();
    GameObject* base = AddRect("Base", stick->transform(), {.5f, .5f}, {.5f, .5f}, {300, 300});
    base->AddComponent<UIImage>();
    GameObject* handle = AddRect("Handle", base->transform(), {.5f, .5f}, {.5f, .5f}, {120, 120});
    handle->AddComponent<UIImage>();
    joystick->base = base->GetComponent<RectTransform>();
    joystick->handle = handle->GetComponent<RectTransform>();
    return canvas;
}

void TestWorld::Joystick(float x, float y) {
    joystick_->Drag(x, y);
}
void TestWorld::ReleaseJoystick() {
    joystick_->Release();
}
void TestWorld::SetKey(Key key, bool down) {
    Input::InjectKey(key, down);
}

bool TestWorld::Press(std::string_view buttonPath, std::string* error) {
    return PressButtonAt(*scene_, buttonPath, error);
}

}  // namespace wy::test
