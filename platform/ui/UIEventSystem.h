#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIRect.h"

namespace wy {

class Button;
class FloatingJoystick;
class RectTransform;
class UIGraphic;

// What a press at a screen point lands on.
struct UIHit {
    UIGraphic* graphic = nullptr;          // the front-most raycast target there
    Button* button = nullptr;              // the button that graphic belongs to (at or above it)
    FloatingJoystick* joystick = nullptr;  // the joystick a press there starts, when no button takes it
};

enum class PressOwner { None, UI, Joystick };

// Routes each finger's press to the screen UI in the frame's input step. Canvases are ordered by sort
// order (then creation); inside one, later objects in the hierarchy are in front. A press goes to the
// front-most raycast target: a button there takes it even over a joystick zone; any other graphic in front
// of the zone blocks it; else a free joystick whose zone holds the point takes it.
class UIEventSystem : public SceneService {
public:
    explicit UIEventSystem(Scene& scene);
    ~UIEventSystem() override;
    UIEventSystem(const UIEventSystem&) = delete;
    UIEventSystem& operator=(const UIEventSystem&) = delete;

    UIHit HitTest(Vec2 screenPoint) const;
    // What the renderer draws, back to front.
    std::vector<UIGraphic*> GraphicsBackToFront() const;
    // The front-most active joystick and its zone in screen pixels, or null.
    FloatingJoystick* FrontJoystick(UIRect* zonePixels = nullptr) const;

    // Who took the primary pointer's press; still answers in the frame the press ends.
    PressOwner PrimaryPressOwner() const { return primaryOwner_; }
    bool PrimaryPressOwnedByUI() const { return primaryOwner_ == PressOwner::UI; }
    PressOwner PressOwnerOf(int fingerId) const;

    // Down, up and click at once, refused (false, with why) where a finger on its centre would not press it.
    // With no `error` to fill, the refusal is logged.
    bool PressButton(Button& button, std::string* error = nullptr);
    // The element's centre in screen pixels, when it is active on an enabled canvas and on the screen.
    std::optional<Vec2> ScreenCenter(const RectTransform& rect) const;

private:
    struct Entry {
        UIGraphic* graphic = nullptr;
        FloatingJoystick* joystick = nullptr;
        UIRect pixels;
        bool raycasts = true;
    };
    struct Press {
        int finger = 0;
        PressOwner owner = PressOwner::None;
        Ref<Button> button;
        Ref<FloatingJoystick> joystick;
        bool ended = false;
    };

    void Dispatch();
    std::vector<Entry> Collect() const;
    void CollectUnder(GameObject* object, const UIRect& parent, bool raycasts, bool isRoot,
                      std::vector<Entry>& out) const;
    void Begin(Press& press, Vec2 screenPoint);
    void Move(Press& press, Vec2 screenPoint);
    void End(Press& press, Vec2 screenPoint, bool cancelled);
    Press* Find(int finger);
    std::optional<Vec2> CenterOrWhy(const RectTransform& rect, std::string* why) const;

    Scene& scene_;
    std::vector<Press> presses_;
    bool primaryActive_ = false;
    int primaryFinger_ = 0;
    PressOwner primaryOwner_ = PressOwner::None;
};

// The console's `press BUTTONPATH`: the Button on the object at a scene path, pressed at once.
bool PressButtonAt(Scene& scene, std::string_view objectPath, std::string* error);

}  // namespace wy
