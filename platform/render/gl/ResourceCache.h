#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/MeshGeometry.h"
#include "platform/render/PngFile.h"
#include "platform/render/gl/Gl.h"
#include "platform/render/gl/GpuMesh.h"
#include "platform/render/gl/SpriteAtlas.h"

namespace wy::render::gl {

struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
    float border = 0.f;           // sliced sprites: unstretched edge in pixels
    Vec2 uvMin{0.f}, uvMax{1.f};  // where it lies in its texture (sprites share the atlas)
    // A point of the image, (0, 0) top left to (1, 1) bottom right, in texture coordinates.
    Vec2 Uv(Vec2 unit) const { return uvMin + (uvMax - uvMin) * unit; }
};

// Meshes and textures by name, made on first use. A name that cannot be loaded is reported once and falls
// back (a cube, a white texture), so a content slip never stops the frame.
class ResourceCache {
public:
    ResourceCache();
    ~ResourceCache();
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // Generated shapes or .obj files under the content root. The geometry stays for blend shapes.
    const GpuMesh& Mesh(const std::string& name);
    // Positions only, welded: what the shadow pass draws.
    const GpuMesh& ShadowMesh(const std::string& name);
    const MeshGeometry& Geometry(const std::string& name);
    // PNG files under the content root.
    const Texture& ContentTexture(const std::string& path);
    // A generated sprite by name or a PNG path, in the sprite atlas; null for an empty name. Greyscale:
    // a grey copy of it, made once.
    const Texture* Sprite(const std::string& name, bool greyscale = false);
    SpriteAtlas& atlas() { return atlas_; }
    const Texture& White() const { return white_; }

private:
    struct MeshEntry {
        MeshGeometry geometry;
        GpuMesh gpu;
        GpuMesh shadow;
    };
    MeshEntry& Entry(const std::string& name);
    static Texture Upload(const Image& image, bool repeat);

    std::map<std::string, std::unique_ptr<MeshEntry>, std::less<>> meshes_;
    std::map<std::string, Texture, std::less<>> textures_;
    std::map<std::string, Texture, std::less<>> sprites_;
    std::map<std::string, Texture, std::less<>> greySprites_;
    Texture white_;
    SpriteAtlas atlas_;
};

}  // namespace wy::render::gl
