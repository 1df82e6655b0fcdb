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
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.f);
        return deg < 0 ? deg + 360.f : deg;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

}  // namespace wy::math
