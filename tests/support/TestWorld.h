#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/JoystickGesture.h"
#include "support/TempDir.h"

namespace wy::test {

// A fresh game world for one test: its own save directory with the store and the services open on
// it, a scene stepped at a fixed 1/60 s, and input injected the way a player's fingers would give it.
class TestWorld {
public:
    // `contentRoot` is where templates load from (a fixture folder); empty keeps the current root.
    explicit TestWorld(const std::filesystem::path& contentRoot = {});
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    Scene& scene() { return *scene_; }
    const std::filesystem::path& saveDir() const { return save_.path(); }

    // Loads a scene file from the content root into the world; false with the errors kept.
    bool Load(std::string_view path);
    const std::vector<ContentError>& errors() const { return errors_; }

    void Step(int frames = 1);
    void StepSeconds(float seconds);  // whole frames covering at least this long

    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerUp();
    void Joystick(float x, float y);  // drags the scene's floating joystick, pressing first
    void ReleaseJoystick();
    void SetKey(Key key, bool down);
    // Presses the button at an object path as a finger would; false with the reason in `error`.
    bool Press(std::string_view buttonPath, std::string* error = nullptr);

    // A UI rectangle under `parent`, anchored and sized in canvas units.
    GameObject* AddRect(const char* name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 size);
    // A screen canvas with a floating joystick over its lower half (base and handle drawn), as the
    // game's; returns the canvas for other screen elements.
    Transform* AddCanvasWithJoystick();

    // Closes and reopens the store and the scene on the same save directory, as a restart would.
    void Restart();

    static constexpr float kFrame = 1.f / 60.f;

private:
    void Open();
    void Close();

    TempDir save_{"world"};
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<JoystickGesture> joystick_;
    std::vector<ContentError> errors_;
};

}  // namespace wy::test
