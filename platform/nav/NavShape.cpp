/*
 * Turns source boxes into world-space shapes for the tile builder. GatherNavShapes walks the
 * object tree and passes each enabled source to MakeBoxShape, which transforms the eight corners.
 * A walkable box then yields two triangles of its most upward face, and the other kind yields the
 * convex outline of its corners seen from above.
 */
#include "platform/nav/NavShape.h"

#include <algorithm>
#include <array>

#include "platform/scene/GameObject.h"

namespace wy {
namespace {

// Positive when o, a, b turn counter-clockwise: (0,0), (1,0), (0,1) gives 1. Zero means they lie
// on one line.
float Cross(const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Monotone chain; ties broken by coordinates so the outline is the same every run.
std::vector<Vec2> ConvexHull(std::vector<Vec2> points) {
    std::sort(points.begin(), points.end(),
              [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Needs the sort above, since unique only drops neighbours. An upright box has its corners in
    // pairs with equal x/z, so eight points become four.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    std::vector<Vec2> hull(points.size() * 2);
    size_t k = 0;
    for (const Vec2& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0.f) --k;
        hull[k++] = p;
    }
    // Walks back from the second-last point to close the other side. lower keeps this pass from
    // popping points of the first chain.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0.f) --k;
        hull[k++] = points[i];
    }
    // The second pass ends on the starting point again, so that last copy is dropped.
    hull.resize(k - 1);
    return hull;
}

void AddUpTriangle(std::vector<Vec3>& out, Vec3 a, Vec3 b, Vec3 c) {
    // The ground builder counts a triangle as floor when its normal points up.
    if (glm::cross(b - a, c - a).y < 0.f) std::swap(b, c);
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

}  // namespace

NavShape MakeBoxShape(NavSourceKind kind, const Mat4& localToWorld, const Vec3& center, const Vec3& size) {
    NavShape shape;
    shape.kind = kind;
    // A negative size gives the same box as its positive one.
    Vec3 half = glm::abs(size) * 0.5f;
    std::array<Vec3, 8> corners;
    // Bit 0 of the index picks the x side, bit 1 y and bit 2 z, so corner 5 is (+x, -y, +z). The
    // face table below depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vec3 local =
            center + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        corners[size_t(i)] = Vec3(localToWorld * Vec4(local, 1.f));
    }
    shape.bounds = {corners[0], corners[0]};
    for (const Vec3& c : corners) shape.bounds.Encapsulate({c, c});

    if (kind == NavSourceKind::Walkable) {
        // The face pointing most nearly up is the ground, however the box is turned.
        static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
        Vec3 boxMid = Vec3(localToWorld * Vec4(center, 1.f));
        int best = 0;
        // Below the lowest possible cosine, -1. Faces without area also score -2, so they never
        // beat a real face.
        float bestUp = -2.f;
        for (int f = 0; f < 6; ++f) {
            const auto& q = kFaces[f];
            Vec3 n = glm::cross(corners[size_t(q[1])] - corners[size_t(q[0])],
                                corners[size_t(q[3])] - corners[size_t(q[0])]);
            Vec3 mid = (corners[size_t(q[0])] + corners[size_t(q[2])]) * 0.5f;
            // Outward sign: the face's middle lies away from the box's middle.
            if (glm::dot(n, mid - boxMid) < 0.f) n = -n;
            float len = glm::length(n);
            float up = len > 0.f ? n.y / len : -2.f;
            if (up > bestUp) {
                bestUp = up;
                best = f;
            }
        }
        const auto& q = kFaces[best];
        AddUpTriangle(shape.triangles, corners[size_t(q[0])], corners[size_t(q[1])], corners[size_t(q[2])]);
        AddUpTriangle(shape.triangles, corners[size_t(q[0])], corners[size_t(q[2])], corners[size_t(q[3])]);
    } else {
        // The y of these points holds world z.
        std::vector<Vec2> flat;
        for (const Vec3& c : corners) flat.emplace_back(c.x, c.z);
        shape.footprint = ConvexHull(std::move(flat));
    }
    return shape;
}

// Shapes are appended and out is not cleared. Their order feeds NavTileBuilder::InputHash, so it
// should stay stable between builds.
void GatherNavShapes(const GameObject& root, std::vector<NavShape>& out) {
    for (NavMeshSource* source : root.GetComponentsInChildren<NavMeshSource>()) {
        if (!source->enabled()) continue;
        out.push_back(MakeBoxShape(source->kind, source->transform()->localToWorldMatrix(), source->center,
                                   source->size));
    }
}

}  // namespace wy
