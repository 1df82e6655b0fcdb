/*
 * Builds triangle meshes on the CPU, either from a shape name or from OBJ text, and finishes both
 * with ComputeBounds. The shape generators share AddVertex and AddTriangle, which picks the
 * winding from the vertex normals, so normals must be set before triangles are added. The OBJ path
 * runs from LoadObj to ParseObj, which splits lines into tokens, merges equal face corners into
 * vertices and keeps the file's own winding. It remembers the source position of each vertex so
 * that blend shapes, given per position, can be spread over the vertices at the end.
 */
#include "platform/render/MeshGeometry.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "platform/core/FromChars.h"

namespace wy::render {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kRoundSegments = 20;

// Winds every triangle counter-clockwise as seen from its normal's side, so generators need not care.
void AddTriangle(MeshGeometry& m, uint32_t a, uint32_t b, uint32_t c) {
    const Vec3& pa = m.vertices[a].position;
    Vec3 faceNormal = glm::cross(m.vertices[b].position - pa, m.vertices[c].position - pa);
    Vec3 n = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
    // In Plane the first triangle has edges (1, 0, 0) and (1, 0, 1), whose cross product is (0,
    // -1, 0); against the normal sum (0, 3, 0) the dot product is -3, so b and c swap.
    if (glm::dot(faceNormal, n) < 0.f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

uint32_t AddVertex(MeshGeometry& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back({p, n, uv});
    return uint32_t(m.vertices.size() - 1);
}

void AddQuad(MeshGeometry& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    // The corners come in order around the edge. Each quad gets four vertices of its own, so
    // neighbouring faces keep separate normals and a hard edge.
    uint32_t ia = AddVertex(m, a, n, {0, 0}), ib = AddVertex(m, b, n, {1, 0});
    uint32_t ic = AddVertex(m, c, n, {1, 1}), id = AddVertex(m, d, n, {0, 1});
    AddTriangle(m, ia, ib, ic);
    AddTriangle(m, ia, ic, id);
}

void Cube(MeshGeometry& m) {
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.f, 1.f}) {
            Vec3 n(0.f);
            n[axis] = s;
            Vec3 u(0.f), v(0.f);
            // The other two axes span the face: for axis 0 (x), u is y and v is z. Six faces give
            // 24 vertices.
            u[(axis + 1) % 3] = 1.f;
            v[(axis + 2) % 3] = 1.f;
            Vec3 c = n * h;
            AddQuad(m, c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
        }
    }
}

void Plane(MeshGeometry& m) {
    AddQuad(m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
}

// A ramp rising towards +Z: full bottom and back, sloped top.
void Wedge(MeshGeometry& m) {
    const float h = 0.5f;
    AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    Vec3 slope = glm::normalize(Vec3(0, 1, -1));
    AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}, slope);
    for (float x : {-h, h}) {
        Vec3 n(x > 0 ? 1.f : -1.f, 0, 0);
        uint32_t a = AddVertex(m, {x, -h, -h}, n, {0, 0}), b = AddVertex(m, {x, -h, h}, n, {1, 0});
        uint32_t c = AddVertex(m, {x, h, h}, n, {1, 1});
        AddTriangle(m, a, b, c);
    }
}

void Disc(MeshGeometry& m, float y, float radius, bool up) {
    Vec3 n(0, up ? 1.f : -1.f, 0);
    uint32_t centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    // Taken after the centre is added, so it is the first rim vertex; the modulo below joins rim
    // vertex 19 back to 0.
    uint32_t first = uint32_t(m.vertices.size());
    for (int i = 0; i < kRoundSegments; ++i) {
        float a = 2.f * kPi * float(i) / kRoundSegments;
        Vec2 c(std::cos(a), std::sin(a));
        AddVertex(m, {c.x * radius, y, c.y * radius}, n, c * 0.5f + 0.5f);
    }
    for (int i = 0; i < kRoundSegments; ++i)
        AddTriangle(m, centre, first + uint32_t(i), first + uint32_t((i + 1) % kRoundSegments));
}

// Sides from radius r0 at the bottom to r1 at the top, smooth around.
void Sides(MeshGeometry& m, float r0, float r1) {
    const float h = 0.5f;
    // The height is 1, so the side runs along (r1 - r0, 1) and its normal along (1, r0 - r1): for
    // the cone, (1, 0.5).
    float slope = (r0 - r1);  // the normal leans up as the side narrows
    uint32_t first = uint32_t(m.vertices.size());
    // One column more than there are segments: the last lies on the first but has u = 1, so the
    // texture does not run backwards across the seam.
    for (int i = 0; i <= kRoundSegments; ++i) {
        float a = 2.f * kPi * float(i) / kRoundSegments;
        Vec3 dir(std::cos(a), 0, std::sin(a));
        Vec3 n = glm::normalize(dir + Vec3(0, slope, 0));
        float u = float(i) / kRoundSegments;
        AddVertex(m, dir * r0 + Vec3(0, -h, 0), n, {u, 0});
        AddVertex(m, dir * r1 + Vec3(0, h, 0), n, {u, 1});
    }
    for (int i = 0; i < kRoundSegments; ++i) {
        uint32_t b0 = first + uint32_t(i) * 2, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        AddTriangle(m, b0, b1, t1);
        if (r1 > 0.f) AddTriangle(m, b0, t1, t0);
    }
}

void Cylinder(MeshGeometry& m) {
    Sides(m, 0.5f, 0.5f);
    Disc(m, 0.5f, 0.5f, true);
    Disc(m, -0.5f, 0.5f, false);
}

void Cone(MeshGeometry& m) {
    Sides(m, 0.5f, 0.f);
    Disc(m, -0.5f, 0.5f, false);
}

void Sphere(MeshGeometry& m) {
    const int rings = 14, segments = kRoundSegments;
    // Rows run from the top pole (r = 0) to the bottom one, each with 21 vertices so the seam has
    // both u = 0 and u = 1.
    for (int r = 0; r <= rings; ++r) {
        float phi = kPi * float(r) / rings;
        for (int s = 0; s <= segments; ++s) {
            float theta = 2.f * kPi * float(s) / segments;
            Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            AddVertex(m, n * 0.5f, n, {float(s) / segments, 1.f - float(r) / rings});
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Indices count from 0, so the mesh must be empty on entry, as GenerateMesh ensures.
            // With 21 vertices per row, r = 2 and s = 3 give a = 45 and c = 66.
            uint32_t a = uint32_t(r * (segments + 1) + s), b = a + 1;
            uint32_t c = a + uint32_t(segments + 1), d = c + 1;
            // At the poles a whole row sits at one point, so the triangle with two corners there
            // is left out.
            if (r > 0) AddTriangle(m, a, b, d);
            if (r < rings - 1) AddTriangle(m, a, d, c);
        }
    }
}

bool ParseFloat(std::string_view token, float& out) {
    auto [p, ec] = wy::FromChars(token.data(), token.data() + token.size(), out);
    // The whole token must be a number: "1.5x" fails instead of reading as 1.5.
    return ec == std::errc() && p == token.data() + token.size();
}

std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A 1-based or negative (from the end) OBJ index into a list of `count`.
bool ResolveIndex(std::string_view token, size_t count, int& out) {
    // An absent index is allowed and gives -1; callers that need one must test for an empty token
    // first.
    if (token.empty()) {
        out = -1;
        return true;
    }
    int value = 0;
    auto [p, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || p != token.data() + token.size() || value == 0) return false;
    // With a count of 8, "1" gives 0 and "-1" gives 7, while "9" gives 8 and "-9" gives -1, which
    // the range check rejects.
    out = value > 0 ? value - 1 : int(count) + value;
    return out >= 0 && size_t(out) < count;
}

}  // namespace

void MeshGeometry::ComputeBounds() {
    if (vertices.empty()) return;
    Vec3 lo = vertices[0].position, hi = lo;
    for (const MeshVertex& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    // The centre is that of the base mesh's bounding box, but the radius reaches only to the
    // furthest vertex: the sphere gets 0.5, not the box's half diagonal of about 0.87.
    boundsCenter = (lo + hi) * 0.5f;
    boundsRadius = 0.f;
    for (const MeshVertex& v : vertices) {
        float r = glm::length(v.position - boundsCenter);
        // Each shape counts alone at full weight. The pointer difference is the vertex's index, so
        // `deltas` must have one entry per vertex.
        for (const MeshBlendShape& s : blendShapes)
            r = std::max(r, glm::length(v.position + s.deltas[size_t(&v - vertices.data())] - boundsCenter));
        boundsRadius = std::max(boundsRadius, r);
    }
}

MeshGeometry MeshGeometry::WeldedPositions() const {
    MeshGeometry out;
    std::map<std::tuple<float, float, float>, uint32_t> seen;
    std::vector<uint32_t> remap(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vec3& p = vertices[i].position;
        // Only exactly equal positions merge, so the cube's 24 vertices become 8. The index
        // offered is where the next vertex would go, and emplace ignores it if the position is
        // known.
        auto [it, fresh] = seen.emplace(std::make_tuple(p.x, p.y, p.z), uint32_t(out.vertices.size()));
        if (fresh) out.vertices.push_back({p, Vec3(0.f), Vec2(0.f)});
        remap[i] = it->second;
    }
    out.indices.reserve(indices.size());
    for (uint32_t index : indices) out.indices.push_back(remap[index]);
    // Copied, not recomputed, because the blend shapes that may have widened the radius are left
    // behind.
    out.boundsCenter = boundsCenter;
    out.boundsRadius = boundsRadius;
    return out;
}

int MeshGeometry::BlendShapeIndex(std::string_view name) const {
    for (size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == name) return int(i);
    return -1;
}

bool GenerateMesh(std::string_view name, MeshGeometry& out) {
    out = {};
    if (name == "cube")
        Cube(out);
    else if (name == "plane")
        Plane(out);
    else if (name == "wedge")
        Wedge(out);
    else if (name == "cylinder")
        Cylinder(out);
    else if (name == "cone")
        Cone(out);
    else if (name == "sphere")
        Sphere(out);
    else
        return false;
    out.ComputeBounds();
    return true;
}

bool ParseObj(std::string_view text, MeshGeometry& out, std::string& error) {
    out = {};
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<std::pair<std::string, std::vector<Vec3>>> shapes;
    std::map<std::tuple<int, int, int>, uint32_t> seen;
    std::vector<int> sourcePosition;  // per output vertex, for blend shapes
    // Where "v" lines go: the base positions or the blend shape object now open. Face indices thus
    // do not count blend shape positions.
    std::vector<Vec3>* target = &positions;
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        auto tokens = Split(line);
        if (tokens.empty() || tokens[0][0] == '#') continue;
        std::string_view kind = tokens[0];
        if (kind == "v" || kind == "vn" || kind == "vt") {
            size_t n = kind == "vt" ? 2 : 3;
            if (tokens.size() < n + 1)
                return fail("\"" + std::string(kind) + "\" wants " + std::to_string(n) + " numbers");
            float f[3] = {0, 0, 0};
            for (size_t i = 0; i < n; ++i)
                if (!ParseFloat(tokens[i + 1], f[i]))
                    return fail("not a number: " + std::string(tokens[i + 1]));
            if (kind == "v")
                target->push_back({f[0], f[1], f[2]});
            else if (kind == "vn")
                normals.push_back(glm::normalize(Vec3(f[0], f[1], f[2])));
            else
                uvs.push_back({f[0], f[1]});
        } else if (kind == "o" || kind == "g") {
            std::string name = tokens.size() > 1 ? std::string(tokens[1]) : "";
            if (kind == "o" && name.starts_with("blend.") && name.size() > 6) {
                shapes.push_back({name.substr(6), {}});
                // Growing `shapes` can move its elements, so the pointer is taken again after each
                // push.
                target = &shapes.back().second;
            } else if (kind == "o") {
                target = &positions;
            }
        } else if (kind == "f") {
            if (target != &positions) return fail("a blend shape object holds positions only");
            if (tokens.size() < 4) return fail("a face wants at least 3 corners");
            std::vector<uint32_t> corners;
            bool hasNormals = true;
            for (size_t i = 1; i < tokens.size(); ++i) {
                std::string_view t = tokens[i];
                // "1/2/3" gives all three parts, "1/2" leaves the normal empty, "1//3" the texture
                // coordinate, and "1" both.
                size_t s1 = t.find('/');
                size_t s2 = s1 == std::string_view::npos ? s1 : t.find('/', s1 + 1);
                std::string_view pv = t.substr(0, s1);
                std::string_view tv =
                    s1 == std::string_view::npos
                        ? ""
                        : t.substr(s1 + 1,
                                   s2 == std::string_view::npos ? std::string_view::npos : s2 - s1 - 1);
                std::string_view nv = s2 == std::string_view::npos ? "" : t.substr(s2 + 1);
                int pi = -1, ti = -1, ni = -1;
                if (pv.empty() || !ResolveIndex(pv, positions.size(), pi) ||
                    !ResolveIndex(tv, uvs.size(), ti) || !ResolveIndex(nv, normals.size(), ni))
                    return fail("bad face corner \"" + std::string(t) + "\"");
                if (ni < 0) hasNormals = false;
                // Equal corners share a vertex through this key. Once the face lacks a normal, the
                // last part is -2 minus the vertex count, for example -7 with 5 vertices: lower
                // than any real index and new each time, so the corner gets its own vertex for the
                // flat normal.
                auto key = std::make_tuple(pi, ti, hasNormals ? ni : -2 - int(out.vertices.size()));
                auto it = seen.find(key);
                if (it == seen.end() || !hasNormals) {
                    MeshVertex v{positions[size_t(pi)], ni >= 0 ? normals[size_t(ni)] : Vec3(0.f),
                                 ti >= 0 ? uvs[size_t(ti)] : Vec2(0.f)};
                    out.vertices.push_back(v);
                    sourcePosition.push_back(pi);
                    it = seen.emplace(key, uint32_t(out.vertices.size() - 1)).first;
                }
                corners.push_back(it->second);
            }
            if (!hasNormals) {
                Vec3 a = out.vertices[corners[0]].position;
                Vec3 n =
                    glm::cross(out.vertices[corners[1]].position - a, out.vertices[corners[2]].position - a);
                // Normalizing a zero vector would give NaN, so a face whose first three corners
                // lie on one line gets an upward normal.
                n = glm::length(n) > 0.f ? glm::normalize(n) : Vec3(0, 1, 0);
                for (uint32_t c : corners) out.vertices[c].normal = n;
            }
            // Corners 0 to 4 give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
            for (size_t i = 1; i + 1 < corners.size(); ++i)
                out.indices.insert(out.indices.end(), {corners[0], corners[i], corners[i + 1]});
        }
    }
    if (out.indices.empty()) {
        error = "no faces";
        return false;
    }
    for (auto& [name, targets] : shapes) {
        // Checked only now, since a shape may come before further base positions.
        if (targets.size() != positions.size()) {
            error = "blend shape \"" + name + "\" has " + std::to_string(targets.size()) +
                    " positions, the mesh " + std::to_string(positions.size());
            return false;
        }
        MeshBlendShape shape{name, {}};
        for (size_t i = 0; i < out.vertices.size(); ++i) {
            size_t p = size_t(sourcePosition[i]);
            // One position can feed several vertices, and each gets the same offset: base (0, 1,
            // 0) with target (0, 1.5, 0) gives (0, 0.5, 0).
            shape.deltas.push_back(targets[p] - positions[p]);
        }
        out.blendShapes.push_back(std::move(shape));
    }
    out.ComputeBounds();
    return true;
}

bool LoadObj(const std::filesystem::path& file, MeshGeometry& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (!ParseObj(buffer.str(), out, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

}  // namespace wy::render
