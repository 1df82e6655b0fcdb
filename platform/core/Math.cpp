/*
 * Recovers Euler angles from a rotation and swings one vector towards another. Both treat the
 * cases where a direction or an angle is not determined apart from the general formula.
 */
#include "platform/core/Math.h"

namespace wy::math {

Vec3 EulerAngles(const Quat& q) {
    // Inverse of Y * X * Z.
    glm::mat3 m = glm::mat3_cast(q);
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down, yaw and roll turn about the same axis, so yaw takes the
        // whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.f);
        return deg < 0 ? deg + 360.f : deg;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

Vec3 Slerp(const Vec3& a, const Vec3& b, float t) {
    t = Clamp01(t);
    const float lengthA = glm::length(a);
    const float lengthB = glm::length(b);
    // A zero vector has no direction to turn, so blend in a straight line.
    if (lengthA < 1e-6f || lengthB < 1e-6f) return a + (b - a) * t;
    const Vec3 dirA = a / lengthA;
    const Vec3 dirB = b / lengthB;
    const float cosAngle = std::clamp(glm::dot(dirA, dirB), -1.f, 1.f);
    const float length = lengthA + (lengthB - lengthA) * t;
    Vec3 ortho = dirB - dirA * cosAngle;
    if (glm::length(ortho) < 1e-6f) {
        if (cosAngle > 0.f) return dirA * length;
        // Opposite directions: any plane through both will do.
        ortho = glm::cross(dirA, std::abs(dirA.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1));
    }
    ortho = glm::normalize(ortho);
    // From (2,0,0) to (0,4,0) at t = 0.5 the angle is 45 degrees and the length 3.
    const float angle = std::acos(cosAngle) * t;
    return (dirA * std::cos(angle) + ortho * std::sin(angle)) * length;
}

}  // namespace wy::math
