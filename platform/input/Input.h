#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace wy {

// The development keys and a few common ones.
enum class Key {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Escape,
    Enter,
    Left,
    Right,
    Up,
    Down,
    Count
};

std::optional<Key> KeyFromName(std::string_view name);  // "L", "Space", "Escape", "1"...
std::string_view KeyName(Key key);

struct Touch {
    int fingerId = 0;
    Vec2 position{0.f};
    Vec2 pressPosition{0.f};  // where it went down: a press and a drag may arrive in one frame
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

// One event from any source: SDL in the window, Inject* in tests, the console and bots.
struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp } kind;
    int fingerId = 0;  // -1 is the mouse
    Vec2 position{0.f};
    Key key = Key::Count;
};

// The screen in pixels, origin at the bottom left (headless: a portrait phone).
class Screen {
public:
    static inline int width = 1080;
    static inline int height = 1920;
};

class Input {
public:
    // The primary pointer: the first finger down, or the left mouse button.
    static bool PointerHeld();
    static bool PointerDown();  // went down this frame
    static bool PointerUp();    // went up this frame
    static Vec2 PointerPosition();
    // The finger that is (or last was) the primary pointer; -1 is the mouse.
    static int primaryFingerId();

    static const std::vector<Touch>& touches();
    static int touchCount() { return int(touches().size()); }

    static bool KeyHeld(Key key);
    static bool KeyDown(Key key);
    static bool KeyUp(Key key);

    // Queued until the next frame begins, then applied in order.
    static void Push(const InputEvent& event);
    static void InjectPointerDown(Vec2 position, int fingerId = 0);
    static void InjectPointerMove(Vec2 position, int fingerId = 0);
    static void InjectPointerUp(int fingerId = 0);
    static void InjectKey(Key key, bool down);

    // Frame step 1: the queued events become this frame's state.
    static void BeginFrame();
    static void Reset();
};

}  // namespace wy
