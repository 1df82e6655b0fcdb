/*
 * Forwards a component's requests to its object and scene: lookups go through gameObject_, while
 * routines and delayed calls go to the scene's scheduler with this component as owner. SetEnabled
 * also decides whether a changed flag must run a hook at once.
 */
#include "platform/scene/Component.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace wy {

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_->transform();
}
Scene* Component::scene() const {
    return gameObject_->scene();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Scene* s = scene();
    // Before Awake, or while its tree is being built, just the flag changes; the scene reads it
    // when it wakes the component.
    if (!s || gameObject_->underConstruction_ || !awoken_) return;
    if (enabled)
        s->EnableComponent(this);
    else
        s->DisableComponent(this);
}

// This and the calls below use scene() unchecked, so the component must already be attached to an
// object.
RoutineHandle Component::StartRoutine(Routine routine) {
    return scene()->routines().Start(this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) {
    scene()->routines().Stop(handle);
}
void Component::StopAllRoutines() {
    scene()->routines().StopAll(this);
}

void Component::ScheduleInvoke(InvokeKey key, std::function<void()> call, float delay, float repeat) {
    scene()->routines().Invoke(this, key, std::move(call), delay, repeat);
}
void Component::CancelInvokeKey(const InvokeKey& key) {
    scene()->routines().CancelInvoke(this, &key);
}
bool Component::IsInvokingKey(const InvokeKey& key) const {
    return scene()->routines().IsInvoking(this, &key);
}
void Component::CancelInvoke() {
    scene()->routines().CancelInvoke(this, nullptr);
}
bool Component::IsInvoking() const {
    return scene()->routines().IsInvoking(this, nullptr);
}

}  // namespace wy
