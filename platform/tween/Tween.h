#pragma once
#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenManager.h"

// Colour, opacity, fill and blend-shape builders are in TweenTargets.h.
namespace wy {

class Component;
class GameObject;
class Transform;

// Safe to keep after its tween is gone: calls then do nothing and queries answer false or 0.
class TweenHandle {
public:
    bool IsActive() const {
        auto* m = manager();
        return m && m->IsActive(id_);
    }
    bool IsPlaying() const {
        auto* m = manager();
        return m && m->IsPlaying(id_);
    }
    // Seconds played, delay excluded.
    float Elapsed(bool includeLoops = true) const {
        auto* m = manager();
        return m ? m->Elapsed(id_, includeLoops) : 0.f;
    }
    // Infinite when it loops forever.
    float Duration(bool includeLoops = true) const {
        auto* m = manager();
        return m ? m->Duration(id_, includeLoops) : 0.f;
    }
    explicit operator bool() const { return IsActive(); }
    const TweenId& id() const { return id_; }

protected:
    TweenHandle() = default;
    explicit TweenHandle(const TweenId& id) : id_(id) {}
    TweenManager* manager() const { return TweenManager::Find(id_); }

    TweenId id_;
};

// Settings and controls that chain, returning the handle's own type.
template <class Self>
class TweenControls : public TweenHandle {
public:
    Self& SetEase(Ease ease) {
        return Do([&](TweenManager& m) { m.SetEase(id_, ease); });
    }
    Self& SetDelay(float seconds) {
        return Do([&](TweenManager& m) { m.SetDelay(id_, seconds); });
    }
    // count -1 loops forever.
    Self& SetLoops(int count, LoopType type = LoopType::Restart) {
        return Do([&](TweenManager& m) { m.SetLoops(id_, count, type); });
    }
    // The end value becomes an offset from the start value.
    Self& SetRelative(bool relative = true) {
        return Do([&](TweenManager& m) { m.SetRelative(id_, relative); });
    }
    // Off: a finished tween stays, completed, and can be restarted.
    Self& SetAutoKill(bool autoKill) {
        return Do([&](TweenManager& m) { m.SetAutoKill(id_, autoKill); });
    }
    // Also dies, silently, with this object (for callbacks that use it).
    Self& LinkTo(const Object* owner) {
        return Do([&](TweenManager& m) { m.LinkTo(id_, owner ? owner->handle() : Handle{}); });
    }
    Self& OnComplete(std::function<void()> callback) {
        return Do([&](TweenManager& m) { m.SetOnComplete(id_, std::move(callback)); });
    }
    Self& OnUpdate(std::function<void()> callback) {
        return Do([&](TweenManager& m) { m.SetOnUpdate(id_, std::move(callback)); });
    }
    // Each time a run begins, after its delay.
    Self& OnStart(std::function<void()> callback) {
        return Do([&](TweenManager& m) { m.SetOnStart(id_, std::move(callback)); });
    }

    Self& Play() {
        return Do([&](TweenManager& m) { m.Play(id_); });
    }
    Self& Pause() {
        return Do([&](TweenManager& m) { m.Pause(id_); });
    }
    // Back to the start values, then plays again after the delay.
    Self& Restart() {
        return Do([&](TweenManager& m) { m.Restart(id_); });
    }
    // Removes it; with complete, it first jumps to the end and calls OnComplete.
    void Kill(bool complete = false) {
        Do([&](TweenManager& m) { m.Kill(id_, complete); });
    }
    // Jumps to the end and calls OnComplete; does nothing to a tween that loops forever.
    void Complete() {
        Do([&](TweenManager& m) { m.Complete(id_); });
    }

protected:
    TweenControls() = default;
    explicit TweenControls(const TweenId& id) : TweenHandle(id) {}

private:
    template <class F>
    Self& Do(F&& call) {
        if (auto* m = manager()) call(*m);
        return static_cast<Self&>(*this);
    }
};

class Tween final : public TweenControls<Tween> {
public:
    Tween() = default;
    explicit Tween(const TweenId& id) : TweenControls(id) {}
};

// Owns its tweens; Restart puts each back to the start it took on the first run, so replays match.
class Sequence final : public TweenControls<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(const TweenId& id) : TweenControls(id) {}

    Sequence& Append(const Tween& tween);
    // Starts with the tween, callback or interval added last.
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float time, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

    operator Tween() const { return Tween(id_); }
};

// The transform to animate: the transform itself, any component of its object, or the object.
class TransformOf {
public:
    TransformOf(const Component* component);
    TransformOf(const GameObject* object);
    Transform* get() const { return transform_; }

private:
    Transform* transform_ = nullptr;
};

namespace tween_detail {
// Makes the tween in the running scene; a dead handle, with an error logged once, when none runs.
Tween Make(TweenRequest request);
// A dead handle, with an error logged once.
Tween Missing();
}  // namespace tween_detail

namespace tween {

Tween Move(TransformOf target, const Vec3& end, float duration);  // world position
Tween LocalMove(TransformOf target, const Vec3& end, float duration);
Tween LocalMoveY(TransformOf target, float end, float duration);
Tween Scale(TransformOf target, const Vec3& end, float duration);  // local scale
Tween Scale(TransformOf target, float end, float duration);
// The short way to an absolute rotation; a turn past 360 degrees needs RotateBy or SetRelative.
Tween Rotate(TransformOf target, const Vec3& eulerDegrees, float duration);
Tween Rotate(TransformOf target, const Quat& end, float duration);
Tween LocalRotate(TransformOf target, const Vec3& eulerDegrees, float duration);
Tween LocalRotate(TransformOf target, const Quat& end, float duration);
// Adds euler degrees to the world rotation it starts from, whole turns included.
Tween RotateBy(TransformOf target, const Vec3& eulerDegrees, float duration);
// vibrato: shakes per second; randomness: degrees a shake may stray from swinging straight back.
Tween ShakePosition(TransformOf target, float duration, float strength = 1.f, int vibrato = 10,
                    float randomness = 90.f, bool snapping = false, bool fadeOut = true);
Tween ShakePosition(TransformOf target, float duration, const Vec3& strength, int vibrato = 10,
                    float randomness = 90.f, bool snapping = false, bool fadeOut = true);

// Any value behind a getter (read once, when the tween starts) and a setter (every frame).
template <class Get, class Set>
requires std::convertible_to < std::invoke_result_t<Get&>,
float > &&std::invocable<Set&, float> Tween To(Get getter, Set setter, float end, float duration) {
    TweenRequest request;
    request.kind = TweenKind::Custom;
    request.end = Vec4(end, 0.f, 0.f, 0.f);
    request.duration = duration;
    request.get = [getter = std::move(getter)]() mutable { return Vec4(float(getter()), 0.f, 0.f, 0.f); };
    request.set = [setter = std::move(setter)](const Vec4& v) mutable { setter(v.x); };
    return tween_detail::Make(std::move(request));
}

template <class Get, class Set>
requires std::convertible_to<std::invoke_result_t<Get&>, Vec3> && std::invocable<Set&, const Vec3&> Tween
To(Get getter, Set setter, const Vec3& end, float duration) {
    TweenRequest request;
    request.kind = TweenKind::Custom;
    request.end = Vec4(end, 0.f);
    request.duration = duration;
    request.get = [getter = std::move(getter)]() mutable { return Vec4(Vec3(getter()), 0.f); };
    request.set = [setter = std::move(setter)](const Vec4& v) mutable { setter(Vec3(v)); };
    return tween_detail::Make(std::move(request));
}

template <class Get, class Set>
requires std::convertible_to<std::invoke_result_t<Get&>, Color> && std::invocable<Set&, const Color&> Tween
To(Get getter, Set setter, const Color& end, float duration) {
    TweenRequest request;
    request.kind = TweenKind::Custom;
    request.end = Vec4(end.r, end.g, end.b, end.a);
    request.duration = duration;
    request.get = [getter = std::move(getter)]() mutable {
        Color c = getter();
        return Vec4(c.r, c.g, c.b, c.a);
    };
    request.set = [setter = std::move(setter)](const Vec4& v) mutable { setter(Color{v.x, v.y, v.z, v.w}); };
    return tween_detail::Make(std::move(request));
}

// An empty sequence in the running scene, playing unless paused.
wy::Sequence Sequence();

}  // namespace tween
}  // namespace wy
