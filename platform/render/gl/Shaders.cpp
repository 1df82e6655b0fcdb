/*
 * Holds the GLSL sources for the lit world, the shadow pass, the sprites and the sky. The
 * attribute locations written here are a contract with the vertex arrays: SpriteBatch sets up 0 to
 * 3 to match the sprite shader, and the world and shadow shaders read the model matrix from the
 * same locations. The world shader does its lighting per vertex and sends two colours on, and the
 * fragment shader blends them by a lookup in the depth the shadow pass wrote.
 */
#include "platform/render/gl/Shaders.h"

namespace wy::render::gl::shaders {

const char* const kWorldVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform vec4 uUvTransform;
uniform float uShadowNormalOffset;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
out vec3 vLit;
out vec3 vShaded;
out float vAlpha;
out float vDepth;
out vec2 vUv;
out vec3 vShadow;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // Inverse-transpose for a rotation times a scale, without inverting a matrix per vertex.
    vec3 squares = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal / max(squares, vec3(1e-8))));
    // Low-poly faces are flat, so light per vertex equals light per pixel and leaves the pixels cheap.
    float facing = dot(n, uToLight);
    float diffuse = clamp((facing + 0.15) / 1.15, 0.0, 1.0);
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
    // Faces turned from the sun take half of its wrapped light, so a shadow over them changes little.
    float cap = smoothstep(-0.05, 0.2, facing) * 0.5 + 0.5;
    vShaded = iColor.rgb * ambient;
    vLit = iColor.rgb * (ambient + uLightColor * diffuse * cap);
    vAlpha = iColor.a;
    // Depth along the view is linear over a face, so it interpolates exactly even across a whole field.
    vDepth = dot(world.xyz - uCameraPosition, uCameraForward);
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    // The light's projection is orthographic and already maps into the map's [0, 1] square: no divide.
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
    gl_Position = uViewProjection * world;
}
)";

// Built four times: TEXTURED for materials with a texture, SHADOWED for receivers while the light casts.
// A software rasteriser runs both sides of every branch, so what a pixel does not need is left out.
const char* const kWorldFragment = R"(
precision highp float;
precision highp sampler2DShadow;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uShadowReach;
uniform float uShadowStrength;
in vec3 vLit;
in vec3 vShaded;
in float vAlpha;
in float vDepth;
in vec2 vUv;
in vec3 vShadow;
out vec4 oColor;

void main() {
#ifdef SHADOWED
    // Shadows end where the shadow map does; they fade out before, so the edge never shows.
    float fade = 1.0 - smoothstep(uShadowReach * 0.6, uShadowReach * 0.85, vDepth);
    // One filtered comparison: its 2x2 blend softens the edge, and more taps cost a software rasteriser
    // dearly. Outside the map the clamped lookup meets its border, which the caster pass leaves empty.
    float lit = mix(1.0, texture(uShadowMap, vShadow), uShadowStrength * fade);
    vec4 color = vec4(mix(vShaded, vLit, lit), vAlpha);
#else
    vec4 color = vec4(vLit, vAlpha);
#endif
#ifdef TEXTURED
    color *= texture(uTexture, vUv);
#endif
    oColor = vec4(mix(color.rgb, uFogColor, smoothstep(uFogRange.x, uFogRange.y, vDepth)), color.a);
}
)";

// Position and model matrix sit at the same locations as in the world vertex shader, so the same
// instance data can feed both; normals, texture coordinates and colours are not needed. The
// brackets make it two matrix-by-vector products per vertex instead of a product of two matrices.
const char* const kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";

// Depth is written without any shader code and the shadow framebuffer has no colour attachment,
// but an ES program does not link without a fragment shader, hence the empty main.
const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// There is no matrix per sprite: positions arrive ready for the one projection, so sprites of many
// objects can share a draw. All three vertices of a triangle should carry the same mode, as it is
// interpolated and the text shader compares it with 1.5. There a distance of 0.5 is the glyph's
// edge and 0.3 the outline's. With w at 0.05, a distance of 0.4 gives fill 0 and edge 1, so the
// pixel takes the outline's colour, while 0.6 gives fill 1 and the text's own colour.
const char* const kSpriteVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

// Built three times, with IMAGE, TEXT or FLAT defined: one program per kind of sprite.
const char* const kSpriteFragment = R"(
precision highp float;
uniform sampler2D uTexture;
uniform vec4 uOutline;
in vec2 vUv;
in vec4 vColor;
in float vMode;
out vec4 oColor;
void main() {
#if defined(FLAT)
    oColor = vColor;
#elif defined(IMAGE)
    oColor = texture(uTexture, vUv) * vColor;
#else
    float d = texture(uTexture, vUv).a;  // the font's distances sit in the atlas's alpha
    float w = max(fwidth(d) * 0.7, 1e-3);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    if (vMode < 1.5) {
        oColor = vec4(vColor.rgb, vColor.a * fill);
        return;
    }
    float edge = smoothstep(0.3 - w, 0.3 + w, d);
    float a = max(fill, edge * uOutline.a);
    oColor = vec4(mix(uOutline.rgb, vColor.rgb, fill / max(a, 1e-4)), vColor.a * a);
#endif
}
)";

// Needs no vertex buffer: ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), a triangle that
// covers the whole screen. Its depth is exactly the far plane, so against a buffer cleared to 1 it
// passes a less-or-equal test but not a strict less.
const char* const kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel is taken back to the near and far planes, with a divide by w, to get its view ray;
// the inverse must therefore belong to the camera that draws the world. A level ray or one
// pointing down gives uHorizon, a height of 0.25 an even mix, and 0.5 (30 degrees up) or more
// gives uTop.
const char* const kSkyFragment = R"(#version 300 es
precision highp float;
uniform mat4 uInverseViewProjection;
uniform vec3 uTop;
uniform vec3 uHorizon;
in vec2 vNdc;
out vec4 oColor;
void main() {
    // By the height of the view ray, so the horizon meets the fogged ground in one colour.
    vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 ray = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    oColor = vec4(mix(uHorizon, uTop, smoothstep(0.0, 0.5, ray.y)), 1.0);
}
)";

}  // namespace wy::render::gl::shaders
