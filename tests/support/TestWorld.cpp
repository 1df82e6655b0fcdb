#include "support/TestWorld.h"

#include <cmath>
#include <fstream>

#include "platform/content/Assets.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Services.h"
#include "platform/ui/UIEventSystem.h"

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
    errors_.clear();
    return Assets::LoadScene(*scene_, path, &errors_);
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) scene_->RunFrame(kFrame);
}

void TestWorld::StepSeconds(float seconds) {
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
    joystick_->Forget();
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
