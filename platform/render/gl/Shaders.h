#pragma once

namespace wy::render::gl::shaders {

// Lit, shadowed, instanced meshes: per instance a model matrix (locations 3-6) and a colour (7).
// The fragment source has no version line: the renderer puts one and its defines in front.
extern const char* const kWorldVertex;
extern const char* const kWorldFragment;
// Depth only, from the light.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Textured, tinted triangles: screen UI, world labels, particles. Mode 0 image, 1 text, 2 outlined text.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
// The sky behind everything: a vertical gradient on a full-screen triangle.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

}  // namespace wy::render::gl::shaders
