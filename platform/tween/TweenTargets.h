/*
 * Builds tweens for colours, opacities, fill amounts and blend shape weights on component types
 * the engine has no knowledge of. A concept checks at compile time that a type has the needed
 * getter and setter, and a pair of function templates hides them behind plain function pointers
 * that carry the value as a Vec4. Each public builder passes its pair, the end value and an owner
 * to Accessor, which fills in a TweenRequest and hands it to Make. The target travels as a bare
 * void pointer, so it must stay valid for as long as the owner lives.
 */
#pragma once
#include <concepts>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/tween/Tween.h"

// For components the engine does not define: any type with these accessors qualifies.
namespace wy {

// The getter is checked through a const reference, so it must be callable on a const object. The
// setter's return type is left open.
template <class T>
concept ColorTarget = requires(T& target, const T& view, Color c) {
    { view.color() } -> std::convertible_to<Color>;
    target.SetColor(c);
};

template <class T>
concept AlphaTarget = requires(T& target, const T& view, float alpha) {
    { view.alpha() } -> std::convertible_to<float>;
    target.SetAlpha(alpha);
};

template <class T>
concept FillTarget = requires(T& target, const T& view, float amount) {
    { view.fillAmount() } -> std::convertible_to<float>;
    target.SetFillAmount(amount);
};

template <class T>
concept BlendShapeTarget = requires(T& target, const T& view, int index, float weight) {
    { view.GetBlendShapeWeight(index) } -> std::convertible_to<float>;
    target.SetBlendShapeWeight(index, weight);
};

namespace tween_detail {

// Casting back from void* is valid only for the very type the pointer came from. The builders keep
// to this by instantiating the pair with the T of their own target.
template <ColorTarget T>
Vec4 ReadColor(void* target, int) {
    Color c = static_cast<T*>(target)->color();
    return {c.r, c.g, c.b, c.a};
}
template <ColorTarget T>
void WriteColor(void* target, int, const Vec4& v) {
    static_cast<T*>(target)->SetColor(Color{v.x, v.y, v.z, v.w});
}
template <AlphaTarget T>
Vec4 ReadAlpha(void* target, int) {
    // The explicit conversion lets a getter return another numeric type, such as double. The spare
    // components are 0 here and in the builders' end value, so only x ever differs between the
    // two.
    return {float(static_cast<T*>(target)->alpha()), 0.f, 0.f, 0.f};
}
template <AlphaTarget T>
void WriteAlpha(void* target, int, const Vec4& v) {
    static_cast<T*>(target)->SetAlpha(v.x);
}
template <FillTarget T>
Vec4 ReadFill(void* target, int) {
    return {float(static_cast<T*>(target)->fillAmount()), 0.f, 0.f, 0.f};
}
template <FillTarget T>
void WriteFill(void* target, int, const Vec4& v) {
    static_cast<T*>(target)->SetFillAmount(v.x);
}
// The shape index arrives as the request's param, so one instantiation serves all the shapes of a
// type.
template <BlendShapeTarget T>
Vec4 ReadBlendShape(void* target, int index) {
    return {float(static_cast<T*>(target)->GetBlendShapeWeight(index)), 0.f, 0.f, 0.f};
}
template <BlendShapeTarget T>
void WriteBlendShape(void* target, int index, const Vec4& v) {
    static_cast<T*>(target)->SetBlendShapeWeight(index, v.x);
}

inline Tween Accessor(const Object* owner, void* target, TweenReadFn read, TweenWriteFn write,
                      const Vec4& end, int param, float duration) {
    // A null owner or target yields Missing() before owner->handle() could dereference it, so
    // callers may pass an unchecked lookup result.
    if (!owner || !target) return Missing();
    TweenRequest request;
    request.kind = TweenKind::Accessor;
    request.target = target;
    request.owner = owner->handle();
    request.read = read;
    request.write = write;
    request.end = end;
    request.param = param;
    request.duration = duration;
    return Make(std::move(request));
}

}  // namespace tween_detail

namespace tween {

// The tween dies with `owner` (a material's renderer, say); a component target is its own owner.
template <ColorTarget T>
Tween ColorTo(const Object* owner, T* target, const Color& end, float duration) {
    return tween_detail::Accessor(owner, target, &tween_detail::ReadColor<T>, &tween_detail::WriteColor<T>,
                                  Vec4(end.r, end.g, end.b, end.a), 0, duration);
}
// Drops out of overload resolution when T is not an Object; such targets need the form that names
// an owner. A null target also makes a null owner here and ends in Missing().
template <ColorTarget T>
requires std::derived_from<T, Object> Tween ColorTo(T* target, const Color& end, float duration) {
    return ColorTo(target, target, end, duration);
}

template <AlphaTarget T>
Tween Fade(const Object* owner, T* target, float end, float duration) {
    // Fading from 1 to 0.25 reads (1, 0, 0, 0) at the start and has (0.25, 0, 0, 0) as its end.
    return tween_detail::Accessor(owner, target, &tween_detail::ReadAlpha<T>, &tween_detail::WriteAlpha<T>,
                                  Vec4(end, 0.f, 0.f, 0.f), 0, duration);
}
template <AlphaTarget T>
requires std::derived_from<T, Object> Tween Fade(T* target, float end, float duration) {
    return Fade(target, target, end, duration);
}

template <FillTarget T>
Tween FillAmount(const Object* owner, T* target, float end, float duration) {
    return tween_detail::Accessor(owner, target, &tween_detail::ReadFill<T>, &tween_detail::WriteFill<T>,
                                  Vec4(end, 0.f, 0.f, 0.f), 0, duration);
}
template <FillTarget T>
requires std::derived_from<T, Object> Tween FillAmount(T* target, float end, float duration) {
    return FillAmount(target, target, end, duration);
}

template <BlendShapeTarget T>
Tween BlendShapeWeight(const Object* owner, T* target, int index, float end, float duration) {
    return tween_detail::Accessor(owner, target, &tween_detail::ReadBlendShape<T>,
                                  &tween_detail::WriteBlendShape<T>, Vec4(end, 0.f, 0.f, 0.f), index,
                                  duration);
}
template <BlendShapeTarget T>
requires std::derived_from<T, Object> Tween BlendShapeWeight(T* target, int index, float end,
                                                             float duration) {
    return BlendShapeWeight(target, target, index, end, duration);
}

}  // namespace tween
}  // namespace wy
