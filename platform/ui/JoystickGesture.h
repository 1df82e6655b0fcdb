#pragma once
#include "platform/core/Math.h"

namespace wy {

class Scene;

// A thumb on the scene's floating joystick, through injected input: it goes down where the joystick
// would take it and drags to a deflection. Bots, tests and the automation console steer with it.
class JoystickGesture {
public:
    explicit JoystickGesture(Scene& scene) : scene_(&scene) {}

    // x and y in [-1, 1]; the finger goes down first when it is not down yet.
    void Drag(float x, float y);
    void Release();
    bool held() const { return held_; }
    // The pointer went up some other way.
    void Forget() { held_ = false; }

private:
    Scene* scene_;
    bool held_ = false;
    Vec2 anchor_{0.f};
};

}  // namespace wy
