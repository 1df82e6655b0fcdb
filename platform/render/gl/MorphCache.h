#pragma once
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/render/gl/GpuMesh.h"
#include "platform/render/gl/ResourceCache.h"

namespace wy {
class MeshRenderer;
}

namespace wy::render::gl {

// Blend-shape renderers with weights set draw a morphed copy of their mesh of their own, remade when the
// weights change and dropped once the renderer is no longer drawn.
class MorphCache {
public:
    void BeginFrame();
    // The mesh to draw for a renderer, and `shadowMesh` the one for the shadow pass.
    const GpuMesh& MeshFor(MeshRenderer& r, ResourceCache& resources, const GpuMesh*& shadowMesh);
    // Drops the morphs no renderer asked for since BeginFrame.
    void EndFrame();
    void Clear() { morphs_.clear(); }

private:
    struct Morph {
        std::unique_ptr<GpuMesh> mesh;
        std::vector<float> weights;
        bool seen = false;
    };
    std::map<std::pair<uint32_t, uint32_t>, Morph> morphs_;  // by the renderer's handle
};

}  // namespace wy::render::gl
