/*
 * Projects the target through the main camera each LateUpdate and moves the element's pivot there,
 * or hides the element by setting its CanvasGroup's alpha to 0. Awake finds or adds that group, so
 * it has to run before Place can show or hide anything.
 */
#include "platform/ui/WorldAnchor.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace wy {

void WorldAnchor::Awake() {
    CanvasGroup* group = GetComponent<CanvasGroup>();
    if (!group) group = gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    // The event system passes over everything under this group, so presses reach what lies behind.
    group->blocksRaycasts = false;
    group_ = group;
}

void WorldAnchor::LateUpdate() {
    Place();
}

void WorldAnchor::Place() {
    inView_ = false;
    RectTransform* rect = GetComponent<RectTransform>();
    Camera* camera = Camera::main();
    if (!rect || !target) {
        Log::ErrorOnce("WorldAnchor.Unset." + gameObject()->name,
                       "WorldAnchor on '" + gameObject()->name +
                           "': " + (rect ? "no target is set" : "the object has no RectTransform") +
                           "; it stays hidden");
    } else if (!camera) {
        Log::ErrorOnce("WorldAnchor.NoCamera",
                       "WorldAnchor: the scene has no main camera; anchored UI stays hidden");
    } else {
        Vec3 screen = camera->WorldToScreenPoint(target->position() + worldOffset);
        // With maxDistance 20, a depth of 20 still shows and 20.1 hides.
        bool inFront = screen.z > camera->nearClipPlane && (maxDistance <= 0.f || screen.z <= maxDistance);
        bool onScreen = screen.x >= 0.f && screen.y >= 0.f && screen.x <= float(Screen::width) &&
                        screen.y <= float(Screen::height);
        if (inFront && onScreen) {
            // Runs only when the point is in view; a hidden element keeps its last position.
            rect->SetPivotCanvasPosition(Canvas::ScreenToCanvas(Vec2(screen.x, screen.y)) + screenOffset);
            inView_ = true;
        }
    }
    if (group_) group_->SetAlpha(inView_ ? 1.f : 0.f);
}

}  // namespace wy
