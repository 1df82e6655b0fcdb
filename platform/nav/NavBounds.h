#pragma once
#include "platform/core/Math.h"

namespace wy {

// An axis-aligned box in world space: the area a navigation update covers.
struct NavBounds {
    Vec3 min{0.f};
    Vec3 max{0.f};

    static NavBounds FromCenterSize(const Vec3& center, const Vec3& size) {
        return {center - size * 0.5f, center + size * 0.5f};
    }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    void Encapsulate(const NavBounds& other) {
        min = glm::min(min, other.min);
        max = glm::max(max, other.max);
    }
    bool OverlapsXZ(const NavBounds& other) const {
        return min.x <= other.max.x && max.x >= other.min.x && min.z <= other.max.z && max.z >= other.min.z;
    }
};

}  // namespace wy
