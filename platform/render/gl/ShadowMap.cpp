/*
 * Owns the light's depth texture, works out the light's matrix for a frame and sets the GL state
 * for drawing casters. Create comes first; then each shadow pass takes its matrix from Fit and
 * draws its casters between BeginPass and EndPass. Fit's matrix leads to clip space, x and y from
 * -1 to 1, while the world shader's lookup wants 0 to 1, so the lookup needs a further scale and
 * shift.
 */
#include "platform/render/gl/ShadowMap.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Light.h"

namespace wy::render::gl {

ShadowMap::~ShadowMap() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
}

bool ShadowMap::Create(std::string& error) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a sampler2DShadow lookup return the result of the comparison, 1 where the point is no
    // farther from the light than the stored depth; linear filtering then blends neighbouring
    // results.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    GLenum none = GL_NONE;
    // With no colour attachment, colour writes and reads are switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error = "the shadow map framebuffer is incomplete";
        return false;
    }
    return true;
}

// Sends a ray through each corner of the screen, finds where it passes heights 0 and 5, and bounds
// those eight points as the light sees them.
Mat4 ShadowMap::Fit(const Light& light, const Mat4& viewProjection, float reach, float& texelWorld) const {
    Vec3 dir = glm::normalize(light.direction());
    // A light pointing almost straight down would be parallel to the usual up vector, and lookAt
    // would have no sideways axis.
    Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // The view sits at the world's origin, not at the camera, so the texel grid stays fixed while
    // the camera moves.
    Mat4 view = glm::lookAt(Vec3(0.f), dir, up);
    Mat4 inverse = glm::inverse(viewProjection);
    Vec2 lo(1e30f), hi(-1e30f);
    float depth = -1e30f;
    for (float x : {-1.f, 1.f})
        for (float y : {-1.f, 1.f}) {
            Vec4 n = inverse * Vec4(x, y, -1.f, 1.f), f = inverse * Vec4(x, y, 1.f, 1.f);
            Vec3 from = Vec3(n) / n.w, to = Vec3(f) / f.w;
            Vec3 ray = glm::normalize(to - from);
            for (float height : {0.f, 5.f}) {
                // From height 10 with ray.y at -0.5, the ground is 20 away and height 5 is 10
                // away. Level or rising rays never come down, so they use the full reach; the
                // clamp also catches a camera already below 5, where t is negative.
                float t = ray.y < -1e-4f ? (height - from.y) / ray.y : reach;
                Vec3 p = from + ray * std::clamp(t, 0.f, reach);
                Vec3 q = Vec3(view * Vec4(p, 1.f));
                lo = glm::min(lo, Vec2(q));
                hi = glm::max(hi, Vec2(q));
                depth = std::max(depth, q.z);
            }
        }
    // Square, with a metre to spare on each side: an extent of 74.8 gives a side of 76.8 and
    // texels of 0.1, and a centre at 12.34 then snaps to 12.3.
    float side = std::max(hi.x - lo.x, hi.y - lo.y) + 2.f;
    texelWorld = side / float(kSize);
    Vec2 centre = (lo + hi) * 0.5f;
    centre = glm::floor(centre / texelWorld) * texelWorld;
    float half = side * 0.5f;
    // The light looks along negative z, so the largest z is the point nearest to it. The box runs
    // 150 to either side of that point, which takes in casters standing between it and the light.
    Mat4 projection = glm::ortho(centre.x - half, centre.x + half, centre.y - half, centre.y + half,
                                 -depth - 150.f, -depth + 150.f);
    return projection * view;
}

void ShadowMap::BeginPass() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kSize, kSize);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Must come before the scissor is enabled, or the border texels would keep old depths.
    glClear(GL_DEPTH_BUFFER_BIT);
    // Casters never write the outermost texels: clamped lookups beyond the map meet that empty border and
    // come out lit, with no bounds test per pixel.
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, kSize - 2, kSize - 2);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths slightly away from the light, more on steep faces, against false
    // self-shadowing.
    glPolygonOffset(1.5f, 3.f);
    // Only faces turned from the light write depth: lit faces cannot shadow themselves, and a ground
    // plane seen from above costs nothing.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CCW);
}

// The viewport, depth test and framebuffer stay as BeginPass left them, so the caller sets its own
// viewport before drawing on.
void ShadowMap::EndPass() const {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

}  // namespace wy::render::gl
