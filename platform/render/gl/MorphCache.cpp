/*
 * Gives each renderer with active blend shapes its own vertex copy, with weighted deltas added to
 * the base positions. BeginFrame unmarks the entries, MeshFor marks those it hands out, and
 * EndFrame erases the rest, so the three run in that order every frame.
 */
#include "platform/render/gl/MorphCache.h"

#include "platform/core/Log.h"
#include "platform/render/BlendShapeRenderer.h"
#include "platform/scene/Transform.h"

namespace wy::render::gl {

void MorphCache::BeginFrame() {
    for (auto& [key, m] : morphs_) m.seen = false;
}

void MorphCache::EndFrame() {
    std::erase_if(morphs_, [](const auto& entry) { return !entry.second.seen; });
}

const GpuMesh& MorphCache::MeshFor(MeshRenderer& r, ResourceCache& resources, const GpuMesh*& shadowMesh) {
    const GpuMesh& base = resources.Mesh(r.mesh.name);
    shadowMesh = &resources.ShadowMesh(r.mesh.name);
    auto* blend = dynamic_cast<BlendShapeRenderer*>(&r);
    if (!blend || blend->blendShapes.empty()) return base;
    const MeshGeometry& geometry = resources.Geometry(r.mesh.name);
    std::vector<float> weights;
    bool any = false;
    for (const BlendShape& s : blend->blendShapes) {
        weights.push_back(s.weight);
        any |= s.weight > 0.f;
    }
    // With no weight above zero the shared mesh serves, and an entry left from earlier stays
    // unmarked for EndFrame to drop.
    if (!any) return base;
    Morph& m = morphs_[{r.handle().index, r.handle().generation}];
    m.seen = true;
    if (m.mesh && m.weights == weights) {
        shadowMesh = m.mesh.get();
        return *m.mesh;
    }
    std::vector<MeshVertex> vertices = geometry.vertices;
    for (const BlendShape& s : blend->blendShapes) {
        int index = geometry.BlendShapeIndex(s.name);
        if (index < 0) {
            Log::ErrorOnce("renderer.blend " + r.mesh.name + "#" + s.name,
                           "renderer: mesh \"" + r.mesh.name + "\" of \"" + r.transform()->Path() +
                               "\" has no blend shape \"" + s.name + "\"");
            continue;
        }
        const auto& deltas = geometry.blendShapes[size_t(index)].deltas;
        // Weights are percentages: 50 moves a vertex by half its delta, and several shapes add up.
        for (size_t i = 0; i < vertices.size(); ++i) vertices[i].position += deltas[i] * (s.weight / 100.f);
    }
    if (!m.mesh) {
        m.mesh = std::make_unique<GpuMesh>();
        // The copy keeps the base's indices and bounds; later weight changes rewrite only its
        // vertices.
        MeshGeometry copy = geometry;
        copy.vertices = vertices;
        m.mesh->Upload(copy, true);
    } else {
        m.mesh->UpdateVertices(vertices);
    }
    m.weights = weights;
    shadowMesh = m.mesh.get();
    return *m.mesh;
}

}  // namespace wy::render::gl
