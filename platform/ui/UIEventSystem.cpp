/*
 * Turns each frame's touches into presses on the screen UI. The constructor hands Dispatch to the
 * scene as its input step; Dispatch matches the touches against the stored presses and drives
 * Begin, Move and End. Those, like the scripted PressButton, ask HitTest what lies under a point,
 * and HitTest walks the back-to-front list that Collect builds afresh from the enabled canvases.
 * An ended press stays stored until the next Dispatch, so PressOwnerOf still answers in the frame
 * it ends.
 */
#include "platform/ui/UIEventSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIGraphic.h"

namespace wy {

namespace {

// The nearest Button wins even when it is disabled, so it still counts as what was hit; Begin then
// decides whether it reacts.
Button* ButtonOf(const GameObject& object) {
    for (const Transform* t = object.transform(); t; t = t->parent())
        if (auto* b = t->gameObject()->GetComponent<Button>()) return b;
    return nullptr;
}

// Unlike ButtonOf, this passes over a disabled component and keeps climbing.
FloatingJoystick* JoystickOf(const GameObject& object) {
    for (const Transform* t = object.transform(); t; t = t->parent())
        if (auto* j = t->gameObject()->GetComponent<FloatingJoystick>(); j && j->enabled()) return j;
    return nullptr;
}

std::string Quoted(const GameObject& object) {
    return "\"" + object.transform()->Path() + "\"";
}

}  // namespace

UIEventSystem::UIEventSystem(Scene& scene) : scene_(scene) {
    scene_.SetInputDispatch([this] { Dispatch(); });
}

// The dispatch lambda holds `this`, so it has to be taken back before the object goes.
UIEventSystem::~UIEventSystem() {
    scene_.SetInputDispatch(nullptr);
}

// Appends depth first, a parent before its children, so a later entry lies in front of an earlier
// one. `parent` is a layout rectangle, before any scale; an inactive or dying object drops its
// whole subtree.
void UIEventSystem::CollectUnder(GameObject* object, const UIRect& parent, bool raycasts, bool isRoot,
                                 std::vector<Entry>& out) const {
    if (!object->activeInHierarchy() || object->markedForDestroy()) return;
    if (!isRoot && object->GetComponent<Canvas>()) return;  // drawn as a canvas of its own
    UIRect rect = Canvas::Rect();                           // laid out, for the children
    UIRect drawn = rect;                                    // scaled, for the press
    if (!isRoot) {
        // Without a RectTransform the object hands its parent's layout rectangle on to its
        // children and is hit in the drawn rectangle of its nearest ancestor that has one.
        auto* r = object->GetComponent<RectTransform>();
        rect = r ? r->RectIn(parent) : parent;
        drawn = r ? r->CanvasRect() : RectTransform::ParentCanvasRect(*object);
    }
    // The flag only turns false on the way down, so a group deeper in the tree cannot switch
    // raycasts back on.
    for (CanvasGroup* g : object->GetComponents<CanvasGroup>())
        if (g->enabled() && !g->blocksRaycasts) raycasts = false;
    // Entries are kept in screen pixels because HitTest compares them with points in pixels.
    UIRect pixels = drawn.Scaled(Canvas::ScaleFactor());
    for (auto& c : object->components()) {
        if (!c->enabled()) continue;
        if (auto* g = dynamic_cast<UIGraphic*>(c.get()))
            out.push_back({g, nullptr, pixels, raycasts});
        else if (auto* j = dynamic_cast<FloatingJoystick*>(c.get()))
            out.push_back({nullptr, j, pixels, raycasts});
    }
    std::vector<Transform*> children = object->transform()->children();
    for (Transform* child : children) CollectUnder(child->gameObject(), rect, raycasts, false, out);
}

std::vector<UIEventSystem::Entry> UIEventSystem::Collect() const {
    std::vector<Canvas*> canvases = scene_.FindObjectsOfType<Canvas>();
    std::erase_if(canvases, [](Canvas* c) { return !c->enabled(); });
    // The sort must be stable: canvases with equal sortOrder keep the order they were found in.
    // Orders 5, 0, 5 become 0, 5, 5 with the two fives unswapped.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<Entry> out;
    for (Canvas* c : canvases) CollectUnder(c->gameObject(), Canvas::Rect(), true, true, out);
    return out;
}

// Walks the entries front to back. For a list of button image, joystick zone, panel (back to
// front, all raycast targets), a point on all three hits the panel alone; beside the panel, it
// hits the button through the zone.
UIHit UIEventSystem::HitTest(Vec2 p) const {
    std::vector<Entry> entries = Collect();
    UIHit hit;
    FloatingJoystick* zoneInFront = nullptr;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!it->raycasts || !it->pixels.Contains(p)) continue;
        if (it->joystick) {
            // The search goes on behind the zone, since a graphic there may belong to a button,
            // which takes precedence.
            if (!zoneInFront) zoneInFront = it->joystick;
            continue;
        }
        if (!it->graphic->raycastTarget) continue;
        hit.graphic = it->graphic;
        break;
    }
    if (hit.graphic) {
        hit.button = ButtonOf(*hit.graphic->gameObject());
        // The joystick's own images are part of its zone.
        if (!hit.button) hit.joystick = JoystickOf(*hit.graphic->gameObject());
        // zoneInFront is set only if a zone was met before the graphic; a graphic in front ends
        // the loop first and so blocks the zone.
        if (!hit.button && !hit.joystick) hit.joystick = zoneInFront;
    } else {
        hit.joystick = zoneInFront;
    }
    return hit;
}

std::vector<UIGraphic*> UIEventSystem::GraphicsBackToFront() const {
    std::vector<UIGraphic*> out;
    for (const Entry& e : Collect())
        if (e.graphic) out.push_back(e.graphic);
    return out;
}

FloatingJoystick* UIEventSystem::FrontJoystick(UIRect* zonePixels) const {
    std::vector<Entry> entries = Collect();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!it->joystick || !it->raycasts) continue;
        if (zonePixels) *zonePixels = it->pixels;
        return it->joystick;
    }
    return nullptr;
}

PressOwner UIEventSystem::PressOwnerOf(int fingerId) const {
    // The newest first: a finger may end one press and begin another in a frame.
    for (auto it = presses_.rbegin(); it != presses_.rend(); ++it)
        if (it->finger == fingerId) return it->owner;
    return PressOwner::None;
}

// Skips ended presses, so a finger that goes down again gets a new one. The pointer holds only
// until presses_ next grows or is erased from.
UIEventSystem::Press* UIEventSystem::Find(int finger) {
    for (Press& p : presses_)
        if (p.finger == finger && !p.ended) return &p;
    return nullptr;
}

void UIEventSystem::Dispatch() {
    std::erase_if(presses_, [](const Press& p) { return p.ended; });
    // End clears primaryActive_ but leaves the owner, which is therefore readable until this line
    // runs in the next Dispatch.
    if (!primaryActive_) primaryOwner_ = PressOwner::None;

    const std::vector<Touch> touches = Input::touches();
    // A finger gone without an up (input reset) ends its press without a click.
    for (Press& p : presses_) {
        bool present = std::any_of(touches.begin(), touches.end(),
                                   [&](const Touch& t) { return t.fingerId == p.finger; });
        // The point is a placeholder: a cancelled End does not hit test.
        if (!present) End(p, Vec2(-1.f), true);
    }
    for (const Touch& t : touches) {
        Press* press = Find(t.fingerId);
        if (!press) {
            press = &presses_.emplace_back();
            press->finger = t.fingerId;
            // A finger already down before this system saw it stays nobody's.
            bool fresh = t.phase == Touch::Phase::Began || t.phase == Touch::Phase::Ended;
            // A first sighting as Ended is a tap that went down and up between two dispatches. It
            // gets Begin here and End below, so it can still click.
            if (fresh) {
                Begin(*press, t.pressPosition);
                if (t.position != t.pressPosition) Move(*press, t.position);
                // The first fresh finger becomes primary and stays so until it ends. If fingers 0
                // and 1 go down and 0 lifts, finger 1 is not promoted; the next fresh finger is.
                if (!primaryActive_) {
                    primaryActive_ = true;
                    primaryFinger_ = t.fingerId;
                    primaryOwner_ = press->owner;
                }
            }
        } else if (t.phase == Touch::Phase::Moved) {
            Move(*press, t.position);
        }
        if (t.phase == Touch::Phase::Ended) End(*press, t.position, false);
    }
}

// A button that cannot react still makes the press the UI's, so the owner is not None. A joystick
// already held refuses a second finger, whose press then belongs to the UI if a graphic was hit,
// or to nobody.
void UIEventSystem::Begin(Press& press, Vec2 p) {
    UIHit hit = HitTest(p);
    if (hit.button) {
        press.owner = PressOwner::UI;
        if (!hit.button->IsInteractable() || hit.button->held()) return;
        // Whoever held it before lost it when it was released or disabled.
        for (Press& other : presses_)
            if (other.button == hit.button) other.button.reset();
        // Set after the loop, because `press` is itself in presses_ and would be reset with the
        // others.
        press.button = hit.button;
        hit.button->PointerDown();
    } else if (hit.joystick && !hit.joystick->held()) {
        for (Press& other : presses_)
            if (other.joystick == hit.joystick) other.joystick.reset();
        press.owner = PressOwner::Joystick;
        press.joystick = hit.joystick;
        hit.joystick->BeginDrag(Canvas::ScreenToCanvas(p));
    } else if (hit.graphic) {
        press.owner = PressOwner::UI;
    }
}

void UIEventSystem::Move(Press& press, Vec2 p) {
    // Sliding off a button changes only its hover; the press keeps the button, and sliding back
    // hovers it again.
    if (Button* b = press.button.get(); b && b->held()) b->SetHovered(HitTest(p).button == b);
    if (FloatingJoystick* j = press.joystick.get(); j && j->held()) j->Drag(Canvas::ScreenToCanvas(p));
}

void UIEventSystem::End(Press& press, Vec2 p, bool cancelled) {
    press.ended = true;
    if (primaryActive_ && press.finger == primaryFinger_) primaryActive_ = false;
    // It is a click only if the finger lifts over the same button it went down on.
    if (Button* b = press.button.get(); b && b->held()) b->PointerUp(!cancelled && HitTest(p).button == b);
    if (FloatingJoystick* j = press.joystick.get(); j && j->held()) j->EndDrag();
}

// Reports the first obstacle found and writes `why` only on failure. The screen test is half-open:
// on a screen 1080 wide, a centre at x = 1080 fails and 1079.5 passes.
std::optional<Vec2> UIEventSystem::CenterOrWhy(const RectTransform& rect, std::string* why) const {
    const GameObject& o = *rect.gameObject();
    auto fail = [&](std::string text) -> std::optional<Vec2> {
        if (why) *why = Quoted(o) + " " + text;
        return std::nullopt;
    };
    if (!o.activeInHierarchy()) return fail("is inactive");
    Canvas* canvas = RectTransform::CanvasOf(o);
    if (!canvas) return fail("is on no canvas");
    if (!canvas->enabled()) return fail("is on a disabled canvas");
    Vec2 center = rect.ScreenRect().center();
    if (!UIRect{Vec2(0.f), Vec2(float(Screen::width), float(Screen::height))}.Contains(center))
        return fail("has its centre off the screen");
    return center;
}

std::optional<Vec2> UIEventSystem::ScreenCenter(const RectTransform& rect) const {
    return CenterOrWhy(rect, nullptr);
}

// Checks the button's own state first, then hit tests its centre, so a graphic covering it refuses
// the press just as it would block a finger. No Press is stored, so the owner queries do not see
// it.
bool UIEventSystem::PressButton(Button& button, std::string* error) {
    const GameObject& o = *button.gameObject();
    std::string why;
    auto fail = [&](std::string text) {
        std::string message = "press " + Quoted(o) + ": " + text;
        if (error)
            *error = message;
        else
            Log::Error(message);
        return false;
    };
    if (!o.activeInHierarchy()) return fail("the button is inactive");
    if (!button.enabled()) return fail("the Button component is disabled");
    if (!button.interactable) return fail("the button is not interactable");
    if (!CanvasGroup::EffectiveInteractable(o)) return fail("a canvas group above it is not interactable");
    if (button.held()) return fail("the button is already held by a finger");
    auto* rect = o.GetComponent<RectTransform>();
    if (!rect) return fail("the button has no RectTransform");
    std::optional<Vec2> center = CenterOrWhy(*rect, &why);
    if (!center) return fail(why);
    UIHit hit = HitTest(*center);
    if (hit.button != &button) {
        if (!hit.graphic) return fail("no raycast target graphic at its centre takes a press");
        return fail("a press at its centre lands on " + Quoted(*hit.graphic->gameObject()));
    }
    button.PointerDown();
    button.PointerUp(true);
    return true;
}

// Only finds the button; whether it may be pressed is decided by PressButton, which gets the same
// `error`.
bool PressButtonAt(Scene& scene, std::string_view objectPath, std::string* error) {
    auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        else
            Log::Error(text);
        return false;
    };
    GameObject* o = scene.Find(objectPath);
    if (!o) return fail("press \"" + std::string(objectPath) + "\": no object at that path");
    auto* button = o->GetComponent<Button>();
    if (!button) return fail("press \"" + std::string(objectPath) + "\": the object has no Button");
    return scene.Service<UIEventSystem>().PressButton(*button, error);
}

}  // namespace wy
