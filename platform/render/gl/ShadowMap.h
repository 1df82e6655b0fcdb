#pragma once
#include <string>

#include "platform/core/Math.h"
#include "platform/render/gl/Gl.h"

namespace wy {
class Light;
}

namespace wy::render::gl {

// The light's depth texture, compared in the world shader for soft shadows.
class ShadowMap {
public:
    static constexpr int kSize = 768;

    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    bool Create(std::string& error);
    // An orthographic box from the light over what the camera sees of the ground (and of things a few
    // metres up) out to `reach`, snapped to whole texels so shadow edges hold still as the camera moves.
    // `texelWorld` is a texel's size in metres.
    Mat4 Fit(const Light& light, const Mat4& viewProjection, float reach, float& texelWorld) const;
    // Binds it for drawing casters; the caller binds its own framebuffer again after EndPass.
    void BeginPass() const;
    void EndPass() const;
    GLuint texture() const { return texture_; }

private:
    GLuint texture_ = 0, framebuffer_ = 0;
};

}  // namespace wy::render::gl
