#pragma once
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace wy {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// A colour with straight alpha, components in [0, 1].
struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    bool operator==(const Color&) const = default;
    static Color Lerp(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};

namespace math {

inline float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDelta || len == 0.f) return target;
    return current + d / len * maxDelta;
}
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// Euler angles in degrees, applied Z, then X, then Y (yaw last), as scene authors expect.
inline Quat Euler(const Vec3& degrees) {
    Vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
           glm::angleAxis(r.z, Vec3(0, 0, 1));
}
Vec3 EulerAngles(const Quat& q);  // degrees in [0, 360), the inverse of Euler()
inline Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}
// Normalised linear blend along the shorter way round, t clamped to [0, 1].
inline Quat Nlerp(const Quat& from, const Quat& to, float t) {
    Quat end = glm::dot(from, to) < 0.f ? -to : to;
    t = Clamp01(t);
    return glm::normalize(Quat(from.w + (end.w - from.w) * t, from.x + (end.x - from.x) * t,
                               from.y + (end.y - from.y) * t, from.z + (end.z - from.z) * t));
}
// Both points as vectors from the world origin: the direction turns by the fraction t (clamped) of the
// angle between them and the length changes linearly, so a path of them arcs about the origin.
Vec3 Slerp(const Vec3& a, const Vec3& b, float t);
inline Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0)) {
    if (glm::length(forward) < 1e-6f) return Quat(1, 0, 0, 0);
    // The scene's forward is +Z; glm's quatLookAt looks down -Z.
    return glm::quatLookAtLH(glm::normalize(forward), up);
}
inline float Angle(const Quat& a, const Quat& b) {
    float d = std::min(std::abs(glm::dot(a, b)), 1.f);
    return glm::degrees(2.f * std::acos(d));
}
inline Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= maxDegrees || angle == 0.f) return to;
    return glm::slerp(from, to, maxDegrees / angle);
}

}  // namespace math
}  // namespace wy
