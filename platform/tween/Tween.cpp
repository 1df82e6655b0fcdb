/*
 * Turns the short tween calls into requests for the running scene's tween manager. The transform
 * builders fill in a TweenRequest and pass it to Make, which returns a handle holding only an id.
 * A missing target or scene gives a dead handle instead of a failure, so chained calls remain
 * valid and do nothing. The Sequence methods look their manager up through that id on each call
 * and forward to it.
 */
#include "platform/tween/Tween.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace wy {

// A null component or object becomes a null transform, which the builders check before use, so
// callers may pass a lookup's result directly.
TransformOf::TransformOf(const Component* component)
    : transform_(component ? component->transform() : nullptr) {}
TransformOf::TransformOf(const GameObject* object) : transform_(object ? object->transform() : nullptr) {}

namespace tween_detail {

// The scene is looked up at the moment of the call, so the tween belongs to whichever scene is
// current then.
Tween Make(TweenRequest request) {
    Scene* scene = Scene::Current();
    if (!scene) {
        Log::ErrorOnce("tween.no-scene", "tween: no scene is running, so the tween was not made");
        return Tween();
    }
    return Tween(scene->tweens().Create(std::move(request)));
}

Tween Missing() {
    Log::ErrorOnce("tween.no-target", "tween: the target is missing, so the tween was not made");
    return Tween();
}

}  // namespace tween_detail

namespace {

// Shared by every builder here except the shakes, which need other fields. The end value always
// travels as a Vec4, and kind together with eulerEnd tells how to read it: euler degrees in x, y
// and z, or a whole quaternion.
Tween OnTransform(TweenKind kind, TransformOf target, const Vec4& end, float duration,
                  bool eulerEnd = false) {
    Transform* t = target.get();
    if (!t) return tween_detail::Missing();
    TweenRequest request;
    request.kind = kind;
    request.target = t;
    // The owner is recorded as a handle beside the raw target pointer, so the object's lifetime
    // can be checked without touching the pointer.
    request.owner = t->handle();
    request.end = end;
    request.eulerEnd = eulerEnd;
    request.duration = duration;
    return tween_detail::Make(std::move(request));
}

Vec4 AsVec4(const Quat& q) {
    return Vec4(q.x, q.y, q.z, q.w);
}

}  // namespace

namespace tween {

Tween Move(TransformOf target, const Vec3& end, float duration) {
    return OnTransform(TweenKind::Position, target, Vec4(end, 0.f), duration);
}

Tween LocalMove(TransformOf target, const Vec3& end, float duration) {
    return OnTransform(TweenKind::LocalPosition, target, Vec4(end, 0.f), duration);
}

// The single number goes in the x slot although it drives the y coordinate: an end of 3 is sent as
// (3, 0, 0, 0).
Tween LocalMoveY(TransformOf target, float end, float duration) {
    return OnTransform(TweenKind::LocalY, target, Vec4(end, 0.f, 0.f, 0.f), duration);
}

Tween Scale(TransformOf target, const Vec3& end, float duration) {
    return OnTransform(TweenKind::Scale, target, Vec4(end, 0.f), duration);
}

Tween Scale(TransformOf target, float end, float duration) {
    return Scale(target, Vec3(end), duration);
}

// The angles stay in degrees instead of becoming a quaternion here, because a quaternion cannot
// tell a turn of 720 degrees from none, and a later SetRelative needs that difference.
Tween Rotate(TransformOf target, const Vec3& eulerDegrees, float duration) {
    return OnTransform(TweenKind::Rotation, target, Vec4(eulerDegrees, 0.f), duration, true);
}

Tween Rotate(TransformOf target, const Quat& end, float duration) {
    return OnTransform(TweenKind::Rotation, target, AsVec4(end), duration);
}

Tween LocalRotate(TransformOf target, const Vec3& eulerDegrees, float duration) {
    return OnTransform(TweenKind::LocalRotation, target, Vec4(eulerDegrees, 0.f), duration, true);
}

Tween LocalRotate(TransformOf target, const Quat& end, float duration) {
    return OnTransform(TweenKind::LocalRotation, target, AsVec4(end), duration);
}

// Builds an ordinary world rotation and then marks its end as an offset. From a yaw of 30, an
// argument of (0, 360, 0) makes one full turn and finishes facing the same way. If Rotate returned
// a dead handle, SetRelative does nothing and the dead handle is passed on.
Tween RotateBy(TransformOf target, const Vec3& eulerDegrees, float duration) {
    return Rotate(target, eulerDegrees, duration).SetRelative(true);
}

Tween ShakePosition(TransformOf target, float duration, float strength, int vibrato, float randomness,
                    bool snapping, bool fadeOut) {
    return ShakePosition(target, duration, Vec3(strength), vibrato, randomness, snapping, fadeOut);
}

// Fills its own request because a shake has no end value; strength, vibrato and randomness
// describe the motion instead.
Tween ShakePosition(TransformOf target, float duration, const Vec3& strength, int vibrato, float randomness,
                    bool snapping, bool fadeOut) {
    Transform* t = target.get();
    if (!t) return tween_detail::Missing();
    TweenRequest request;
    request.kind = TweenKind::Shake;
    request.target = t;
    request.owner = t->handle();
    request.duration = duration;
    request.strength = strength;
    request.vibrato = vibrato;
    request.randomness = randomness;
    request.snapping = snapping;
    request.fadeOut = fadeOut;
    return tween_detail::Make(std::move(request));
}

// The return type is written wy::Sequence because inside this namespace the plain name means this
// function. It repeats Make's error key, so a missing scene is reported once between them.
wy::Sequence Sequence() {
    Scene* scene = Scene::Current();
    if (!scene) {
        Log::ErrorOnce("tween.no-scene", "tween: no scene is running, so the tween was not made");
        return wy::Sequence();
    }
    return wy::Sequence(scene->tweens().CreateSequence());
}

}  // namespace tween

// Does nothing when the sequence itself is gone, yet still returns it so the chain goes on. The
// tween's id is passed on unchecked, so an id from a dead handle reaches the manager as it is.
Sequence& Sequence::Append(const Tween& tween) {
    if (auto* m = manager()) m->Append(id_, tween.id());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (auto* m = manager()) m->Join(id_, tween.id());
    return *this;
}

Sequence& Sequence::Insert(float time, const Tween& tween) {
    if (auto* m = manager()) m->Insert(id_, time, tween.id());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* m = manager()) m->AppendInterval(id_, seconds);
    return *this;
}

// If the sequence is gone, the callback is discarded without being called.
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto* m = manager()) m->AppendCallback(id_, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    if (auto* m = manager()) m->InsertCallback(id_, time, std::move(callback));
    return *this;
}

}  // namespace wy
