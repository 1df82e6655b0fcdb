/*
 * Turns names into GPU meshes, textures and sprites on first request and keeps the results for the
 * life of the cache. Each lookup tries its map first; a miss runs the generator or reads the file,
 * uploads the result and stores it. Failures are stored too, so a bad name costs one attempt.
 * Sprites share the atlas and get a texture of their own only when it has no room. Entries are not
 * erased and std::map does not move its nodes, so returned references and pointers last as long as
 * the cache. First lookups make GL calls and need the context current.
 */
#include "platform/render/gl/ResourceCache.h"

#include "platform/core/Log.h"
#include "platform/render/AssetFile.h"
#include "platform/render/SpriteImages.h"

namespace wy::render::gl {

ResourceCache::ResourceCache() {
    // One opaque white texel: multiplying by it leaves a material's colour as it was.
    Image white{1, 1, {255, 255, 255, 255}};
    white_ = Upload(white, true);
}

ResourceCache::~ResourceCache() {
    auto drop = [](const Texture& t) {
        if (t.id) glDeleteTextures(1, &t.id);
    };
    // A texture that failed to load is a copy of white_ with the same id, so that id can be
    // deleted more than once; GL ignores names already gone.
    for (auto& [name, t] : textures_) drop(t);
    // Sprites placed in the atlas carry the atlas's id, and the atlas deletes that texture itself.
    for (auto& [name, t] : sprites_)
        if (t.id != atlas_.id()) drop(t);
    drop(white_);
}

Texture ResourceCache::Upload(const Image& image, bool repeat) {
    Texture t;
    t.width = image.width;
    t.height = image.height;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeating lets texture coordinates beyond 0 to 1 tile; clamping keeps filtering at a
    // sprite's edge from picking up the opposite edge.
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

ResourceCache::MeshEntry& ResourceCache::Entry(const std::string& name) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return *it->second;
    auto entry = std::make_unique<MeshEntry>();
    // Generated shapes come first, so a file is looked for only when the generator does not know
    // the name.
    if (!GenerateMesh(name, entry->geometry)) {
        std::string normalized, error;
        std::filesystem::path file;
        if (!FindAssetFile(name, normalized, file, error) || !LoadObj(file, entry->geometry, error)) {
            Log::Error("renderer: mesh \"" + name + "\": " + error + "; drawn as a cube");
            GenerateMesh("cube", entry->geometry);
        }
    }
    entry->gpu.Upload(entry->geometry);
    entry->shadow.Upload(entry->geometry.WeldedPositions());
    // The cube is stored under the failing name as well, so later frames neither search nor log
    // again.
    return *meshes_.emplace(name, std::move(entry)).first->second;
}

const GpuMesh& ResourceCache::Mesh(const std::string& name) {
    return Entry(name).gpu;
}

const GpuMesh& ResourceCache::ShadowMesh(const std::string& name) {
    return Entry(name).shadow;
}

const MeshGeometry& ResourceCache::Geometry(const std::string& name) {
    return Entry(name).geometry;
}

const Texture& ResourceCache::ContentTexture(const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    std::string normalized, error;
    std::filesystem::path file;
    Image image;
    // Starting from white means the failure path has nothing left to set.
    Texture t = white_;
    if (FindAssetFile(path, normalized, file, error) && ReadPng(file, image, error))
        t = Upload(image, true);
    else
        Log::Error("renderer: texture \"" + path + "\": " + error + "; drawn white");
    return textures_.emplace(path, t).first->second;
}

const Texture* ResourceCache::Sprite(const std::string& name, bool greyscale) {
    if (name.empty()) return nullptr;
    auto& cache = greyscale ? greySprites_ : sprites_;
    // An id of 0 marks a name that failed before: the answer is null at once, with no second try.
    if (auto it = cache.find(name); it != cache.end()) return it->second.id ? &it->second : nullptr;
    Texture t;
    Image image;
    if (const SpriteImage* generated = GeneratedSprite(name)) {
        image = generated->image;
        t.border = generated->border;
    } else if (name.ends_with(".png")) {
        std::string normalized, error;
        std::filesystem::path file;
        if (!FindAssetFile(name, normalized, file, error) || !ReadPng(file, image, error)) {
            image = {};
            // Said once, by the colour copy's lookup.
            if (!greyscale)
                Log::Error("renderer: sprite \"" + name + "\": " + error + "; drawn as a plain rectangle");
        }
    } else if (!greyscale) {
        std::string known;
        for (std::string_view n : GeneratedSpriteNames())
            known += (known.empty() ? "" : ", ") + std::string(n);
        Log::Error("renderer: no sprite \"" + name + "\" (generated: " + known +
                   ", or a .png under the content root); drawn as a plain rectangle");
    }
    // Pixels are not kept after the upload, so the grey copy starts from an image generated or
    // read anew.
    if (greyscale && !image.empty()) image = Greyscale(image);
    if (!image.empty()) {
        t.width = image.width;
        t.height = image.height;
        // Add sets the rectangle inside the atlas's padding: a 64 by 32 image placed at the
        // atlas's origin gets uvMin (4/2048, 4/2048) and uvMax (68/2048, 36/2048).
        if (atlas_.Add(image, t.uvMin, t.uvMax)) {
            t.id = atlas_.id();
        } else {
            // A full atlas costs draw calls, not pictures.
            Log::ErrorOnce("renderer.atlas", "renderer: the sprite atlas is full; \"" + name +
                                                 "\" and later sprites get textures of their own");
            // Upload leaves the default 0 to 1 rectangle, which is right for a whole texture, but
            // knows nothing of the border, so that is carried over.
            Texture own = Upload(image, false);
            own.border = t.border;
            t = own;
        }
    }
    auto& stored = cache.emplace(name, t).first->second;
    return stored.id ? &stored : nullptr;
}

}  // namespace wy::render::gl
