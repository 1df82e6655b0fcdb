#pragma once
#include <algorithm>

#include "platform/core/Math.h"

namespace wy::render::gl {

// The frustum's six planes, normals inward, from a view-projection matrix.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        Mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (Vec4& p : planes) p /= glm::length(Vec3(p));
    }
    bool Sees(Vec3 centre, float radius) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
    // A sphere moved from `from` to `to` (a caster and its shadow's end): false only when the whole sweep
    // lies beyond one plane.
    bool SeesSweep(Vec3 from, Vec3 to, float radius) const {
        for (const Vec4& p : planes)
            if (std::max(glm::dot(Vec3(p), from), glm::dot(Vec3(p), to)) + p.w < -radius) return false;
        return true;
    }
};

}  // namespace wy::render::gl
