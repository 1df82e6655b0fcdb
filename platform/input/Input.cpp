/*
 * Turns queued pointer and key events into a per-frame snapshot that game code polls. Push and the
 * Inject calls only append to the queue; BeginFrame clears the previous frame's edges, then
 * applies the queue in order, so the getters give the same answer all through a frame. Everything
 * lives in one shared State, in which touches are tracked per finger and one finger at a time also
 * acts as the primary pointer.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <string>

namespace wy {
namespace {

// The held flags last until the matching up event, while the down and up flags last one frame. A
// press and release in the same frame leaves held false with both edges set.
struct State {
    std::vector<InputEvent> queue;
    std::vector<Touch> touches;
    int primaryFinger = 0;
    bool primaryHeld = false, primaryDown = false, primaryUp = false;
    Vec2 primaryPosition{0.f};
    std::array<bool, size_t(Key::Count)> held{}, down{}, up{};
    std::vector<int> endedFingers;
};

State& S() {
    static State state;
    return state;
}

// Indexed by the value of Key, so the order must match the enum: "0" sits at index 26, which is
// Key::Num0.
constexpr std::array<std::string_view, size_t(Key::Count)> kKeyNames = {
    "A", "B", "C", "D", "E", "F", "G",     "H",      "I",     "J",    "K",     "L",  "M",   "N", "O",
    "P", "Q", "R", "S", "T", "U", "V",     "W",      "X",     "Y",    "Z",     "0",  "1",   "2", "3",
    "4", "5", "6", "7", "8", "9", "Space", "Escape", "Enter", "Left", "Right", "Up", "Down"};

// The pointer is good only until touches next grows or is erased from.
Touch* FindTouch(State& s, int finger) {
    for (auto& t : s.touches)
        if (t.fingerId == finger) return &t;
    return nullptr;
}

void Apply(State& s, const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::PointerDown: {
            if (Touch* t = FindTouch(s, e.fingerId)) {
                t->position = e.position;
                if (t->phase == Touch::Phase::Ended) {  // lifted and down again
                    t->phase = Touch::Phase::Began;
                    t->pressPosition = e.position;
                }
            } else {
                s.touches.push_back({e.fingerId, e.position, e.position, Touch::Phase::Began});
            }
            // Later fingers don't take over while the primary is held; after it lifts, the next
            // press becomes the primary, not a finger already down.
            if (!s.primaryHeld) {
                s.primaryHeld = true;
                s.primaryDown = true;
                s.primaryFinger = e.fingerId;
                s.primaryPosition = e.position;
            }
            break;
        }
        case InputEvent::Kind::PointerMove: {
            if (Touch* t = FindTouch(s, e.fingerId)) {
                t->position = e.position;
                // A touch that began this frame stays Began, so a move in the same frame can't
                // hide the press.
                if (t->phase != Touch::Phase::Began) t->phase = Touch::Phase::Moved;
            }
            // With nothing held, any move updates the position, which lets a hovering mouse be
            // followed.
            if (!s.primaryHeld || s.primaryFinger == e.fingerId) s.primaryPosition = e.position;
            break;
        }
        case InputEvent::Kind::PointerUp: {
            if (Touch* t = FindTouch(s, e.fingerId)) {
                t->phase = Touch::Phase::Ended;
                s.endedFingers.push_back(e.fingerId);
            }
            if (s.primaryHeld && s.primaryFinger == e.fingerId) {
                s.primaryHeld = false;
                s.primaryUp = true;
            }
            break;
        }
        case InputEvent::Kind::KeyDown:
            // A repeated down event for a held key raises no second edge, and the Count check
            // keeps the index inside the arrays.
            if (e.key < Key::Count && !s.held[size_t(e.key)]) {
                s.held[size_t(e.key)] = true;
                s.down[size_t(e.key)] = true;
            }
            break;
        case InputEvent::Kind::KeyUp:
            if (e.key < Key::Count && s.held[size_t(e.key)]) {
                s.held[size_t(e.key)] = false;
                s.up[size_t(e.key)] = true;
            }
            break;
    }
}

}  // namespace

// Ignores case, so "space" finds Key::Space. Sizes are compared first because std::equal reads as
// many characters from name as k has.
std::optional<Key> KeyFromName(std::string_view name) {
    for (size_t i = 0; i < kKeyNames.size(); ++i) {
        std::string_view k = kKeyNames[i];
        if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
                return std::tolower(a) == std::tolower(b);
            }))
            return Key(i);
    }
    return std::nullopt;
}

std::string_view KeyName(Key key) {
    return key < Key::Count ? kKeyNames[size_t(key)] : "?";
}

bool Input::PointerHeld() {
    return S().primaryHeld;
}
int Input::primaryFingerId() {
    return S().primaryFinger;
}
bool Input::PointerDown() {
    return S().primaryDown;
}
bool Input::PointerUp() {
    return S().primaryUp;
}
Vec2 Input::PointerPosition() {
    return S().primaryPosition;
}
const std::vector<Touch>& Input::touches() {
    return S().touches;
}
bool Input::KeyHeld(Key key) {
    return key < Key::Count && S().held[size_t(key)];
}
bool Input::KeyDown(Key key) {
    return key < Key::Count && S().down[size_t(key)];
}
bool Input::KeyUp(Key key) {
    return key < Key::Count && S().up[size_t(key)];
}

void Input::Push(const InputEvent& event) {
    S().queue.push_back(event);
}
void Input::InjectPointerDown(Vec2 p, int finger) {
    Push({InputEvent::Kind::PointerDown, finger, p, Key::Count});
}
void Input::InjectPointerMove(Vec2 p, int finger) {
    Push({InputEvent::Kind::PointerMove, finger, p, Key::Count});
}
// The zero position is never read: Apply leaves the touch and the primary pointer where they last
// were.
void Input::InjectPointerUp(int finger) {
    Push({InputEvent::Kind::PointerUp, finger, {}, Key::Count});
}
void Input::InjectKey(Key key, bool down) {
    Push({down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, 0, {}, key});
}

void Input::BeginFrame() {
    State& s = S();
    // Last frame's edges and finished touches end here.
    s.primaryDown = s.primaryUp = false;
    s.down.fill(false);
    s.up.fill(false);
    // Must run before the phases are set to Stationary, or lifted touches would never be removed.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
    for (auto& t : s.touches) t.phase = Touch::Phase::Stationary;
    s.endedFingers.clear();
    auto queue = std::move(s.queue);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    s.queue.clear();
    for (const InputEvent& e : queue) Apply(s, e);
}

void Input::Reset() {
    S() = State{};
}

}  // namespace wy
