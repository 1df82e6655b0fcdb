/*
 * Draws a scene into the framebuffer bound on entry: shadow map, opaque world, sky, transparent
 * world, then sprites and UI. Render has Collect cull the renderers and group them into instanced
 * batches, UploadInstances pack all batches into one buffer, and ShadowPass and WorldPass draw
 * each batch from its offset there. Init has to succeed before the first Render. The offscreen
 * target and the pixel readback let a frame be drawn and fetched without a window.
 */
#include "platform/render/gl/Renderer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/BlendShapeRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/gl/Frustum.h"
#include "platform/render/gl/GpuMesh.h"
#include "platform/render/gl/MorphCache.h"
#include "platform/render/gl/ResourceCache.h"
#include "platform/render/gl/ShaderProgram.h"
#include "platform/render/gl/Shaders.h"
#include "platform/render/gl/ShadowMap.h"
#include "platform/render/gl/UiPainter.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace wy::render {
namespace {

// How far shadows reach, in distances from the camera to the ground point it looks at.
constexpr float kShadowReach = 2.5f;
// Clears the frame when the scene has no main camera.
const Color kNoCameraColor{0.53f, 0.75f, 0.92f, 1.f};

// Renderers with equal keys share one instanced draw, so everything that changes GL state between
// draws belongs here. `uvTransform` holds the texture tiling in xy and its offset in zw.
struct BatchKey {
    const gl::GpuMesh* mesh;
    GLuint texture;
    Vec4 uvTransform;
    bool transparent;
    bool receiveShadows;
    bool operator<(const BatchKey& o) const {
        // Every field has to take part: two keys that differ only in a field left out would fall
        // into one batch and draw with the first one's state.
        return std::tie(transparent, mesh, texture, receiveShadows, uvTransform.x, uvTransform.y,
                        uvTransform.z, uvTransform.w) <
               std::tie(o.transparent, o.mesh, o.texture, o.receiveShadows, o.uvTransform.x, o.uvTransform.y,
                        o.uvTransform.z, o.uvTransform.w);
    }
};

// `instances` and `depths` run in parallel while collecting; the sort in Collect then reorders
// only `instances`. `offset` is in bytes into the shared instance buffer. Shadow batches use just
// the mesh, the instances and the offset.
struct Batch {
    BatchKey key;
    std::vector<gl::InstanceData> instances;
    std::vector<float> depths;  // per instance: the draw order key, about the distance along the view
    float nearest = 0.f;        // transparent batches draw far to near
    float largest = 0.f;  // opaque ones small to large, so big surfaces behind are mostly depth-rejected
    size_t offset = 0;
};

// Receivers stand no lower than this; a shadow is followed down to it.
constexpr float kLowestReceiver = -10.f;
// Caps the sweep for lights near the horizon, whose shadows would otherwise run on without end.
constexpr float kLongestShadow = 200.f;

// How far from `centre` along the light its shadow can still fall on something.
float ShadowLength(Vec3 centre, Vec3 lightDirection) {
    // The direction points away from the light, so y is negative for light from above. A level or
    // rising light would divide by almost zero or by the wrong sign, hence the fixed length.
    if (lightDirection.y > -0.05f) return kLongestShadow;
    // A centre at height 10 under a light with y = -0.8 gives 20 / 0.8 = 25. A centre below the
    // lowest receiver gives 0.
    return std::clamp((centre.y - kLowestReceiver) / -lightDirection.y, 0.f, kLongestShadow);
}

// glm stores matrices column by column, the layout the instance attributes read, so the matrix is
// copied as it is.
gl::InstanceData Instance(const Mat4& model, Color c) {
    gl::InstanceData d;
    std::memcpy(d.model, glm::value_ptr(model), sizeof d.model);
    d.color[0] = c.r;
    d.color[1] = c.g;
    d.color[2] = c.b;
    d.color[3] = c.a;
    return d;
}

Vec3 ToVec3(Color c) {
    return {c.r, c.g, c.b};
}

// The sky's colour at the horizon, which distant ground fades into: the camera's sky, paler.
Vec3 Horizon(Color sky) {
    // Takes 55% of the sky and 45% of a warm white: a red of 0.53 becomes about 0.74.
    return glm::mix(ToVec3(sky), Vec3(1.f, 0.98f, 0.94f), 0.45f);
}

}  // namespace

// Owns the GL objects and the per-frame lists, which are members so that their storage is reused
// from frame to frame.
struct Renderer::Impl {
    // The world's programs by [textured][shadowed].
    gl::ShaderProgram world[2][2];
    gl::ShaderProgram shadow, sky;
    std::unique_ptr<gl::ResourceCache> resources;
    std::unique_ptr<gl::UiPainter> ui;
    GLuint instanceBuffer = 0;
    // In bytes; it only grows.
    size_t instanceCapacity = 0;
    gl::ShadowMap shadowMap;
    GLuint skyVao = 0;
    RenderStats stats;

    gl::MorphCache morphs;

    // The maps hold positions in the vectors, not pointers, because the vectors move their
    // elements as they grow.
    std::vector<Batch> cameraBatches, shadowBatches;
    std::map<BatchKey, size_t> cameraIndex;
    std::map<const gl::GpuMesh*, size_t> shadowIndex;

    // Needs the GL context still current. The painter goes before the resource cache it was built
    // on. The zero checks let this run after an Init that failed halfway.
    ~Impl() {
        morphs.Clear();
        ui.reset();
        resources.reset();
        if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
        if (skyVao) glDeleteVertexArrays(1, &skyVao);
    }

    bool Init(std::string& error) {
        const std::string fragment = gl::shaders::kWorldFragment;
        for (int t = 0; t < 2; ++t)
            for (int s = 0; s < 2; ++s) {
                // GLSL wants #version on the first line, so it is put in front of the defines, and
                // the shared fragment source follows them.
                std::string source = std::string("#version 300 es\n") + (t ? "#define TEXTURED\n" : "") +
                                     (s ? "#define SHADOWED\n" : "") + fragment;
                std::string name = std::string("world") + (t ? " (textured)" : "") + (s ? " (shadowed)" : "");
                if (!world[t][s].Build(name, gl::shaders::kWorldVertex, source.c_str(), error)) return false;
            }
        if (!shadow.Build("shadow", gl::shaders::kShadowVertex, gl::shaders::kShadowFragment, error) ||
            !sky.Build("sky", gl::shaders::kSkyVertex, gl::shaders::kSkyFragment, error))
            return false;
        resources = std::make_unique<gl::ResourceCache>();
        ui = std::make_unique<gl::UiPainter>(*resources);
        if (!ui->Init(error)) return false;
        glGenBuffers(1, &instanceBuffer);
        // Has no attributes enabled: the sky draw reads no vertex buffer, but its own vertex array
        // keeps it from using a mesh's.
        glGenVertexArrays(1, &skyVao);

        if (!shadowMap.Create(error)) return false;
        return true;
    }

    // `light` bounds the shadow map; `receivers` is the part of the view that shows shadows, and a caster
    // whose shadow, cast along `lightDirection`, cannot reach it is left out of the shadow pass.
    void Collect(const RenderWorld& w, const gl::Frustum& view, const gl::Frustum* light,
                 const gl::Frustum& receivers, Vec3 lightDirection, Vec3 cameraPosition, Vec3 cameraForward) {
        cameraBatches.clear();
        shadowBatches.clear();
        cameraIndex.clear();
        shadowIndex.clear();
        morphs.BeginFrame();

        for (const Ref<MeshRenderer>& ref : w.renderers()) {
            MeshRenderer* r = ref.get();
            if (!r || r->mesh.empty()) continue;
            const Material* material = r->sharedMaterial();
            Color color = material->color();
            // Fully transparent renderers stop here, before MeshFor, so a morph they had is
            // dropped at the end of this collection.
            if (color.a <= 0.f) continue;
            const gl::GpuMesh* shadowMesh = nullptr;
            // Resolved before culling, so a morphed renderer that is out of view keeps its mesh
            // and need not rebuild it on return.
            const gl::GpuMesh& mesh = morphs.MeshFor(*r, *resources, shadowMesh);
            const Mat4& model = r->transform()->localToWorldMatrix();
            Vec3 centre = Vec3(model * Vec4(mesh.boundsCenter(), 1.f));
            float scale = std::max(
                {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
            // The model's longest axis scales the sphere: scales of 1, 3 and 2 turn a radius of
            // 0.5 into 1.5, enough for a mesh stretched along one axis.
            float radius = mesh.boundsRadius() * scale;
            gl::InstanceData instance = Instance(model, color);
            if (view.Sees(centre, radius)) {
                GLuint texture = material->texture().empty()
                                     ? resources->White().id
                                     : resources->ContentTexture(material->texture()).id;
                Vec2 tiling = material->textureScale(), offset = material->textureOffset();
                // Alpha below 0.999 counts as transparent, which leaves room for rounding in a
                // colour meant to be opaque.
                BatchKey key{&mesh, texture, Vec4(tiling, offset), color.a < 0.999f, r->receiveShadows};
                // Tries to register the position the next batch would get; if the key is already
                // known, `it` points at the existing batch's position instead.
                auto [it, fresh] = cameraIndex.emplace(key, cameraBatches.size());
                if (fresh) cameraBatches.push_back({key, {}, {}, 1e30f, 0.f, 0});
                // Taken after the push_back, which may move the vector's elements.
                Batch& b = cameraBatches[it->second];
                // Pushed together with its depth below, so one index serves both. A floor centred
                // 20 ahead with radius 10 gets 20 + 2 * 10 = 40 and draws after a crate at 25 with
                // radius 1, which gets 27.
                b.instances.push_back(instance);
                // Big surfaces (floors, fields) count as farther than they are: what stands on them goes
                // first.
                b.depths.push_back(glm::dot(centre - cameraPosition, cameraForward) + 2.f * radius);
                if (key.transparent) b.nearest = std::min(b.nearest, glm::distance(centre, cameraPosition));
                b.largest = std::max(b.largest, radius);
            } else {
                ++stats.culled;
            }
            // Tested apart from the camera's view, since a caster off screen can still throw a
            // shadow into it. Anything under half alpha casts none. `light` is null when shadows
            // are off.
            if (light && r->castShadows && color.a >= 0.5f && light->Sees(centre, radius) &&
                receivers.SeesSweep(centre, centre + lightDirection * ShadowLength(centre, lightDirection),
                                    radius)) {
                // Grouped by mesh alone, so renderers that differ only in texture or tiling share
                // one shadow draw.
                auto [it, fresh] = shadowIndex.emplace(shadowMesh, shadowBatches.size());
                if (fresh)
                    shadowBatches.push_back({{shadowMesh, 0, Vec4(0.f), false, false}, {}, {}, 0.f, 0.f, 0});
                shadowBatches[it->second].instances.push_back(instance);
            }
        }
        // The batches point at morph meshes. Only entries not handed out in this collection are
        // erased, so those pointers hold until the frame is drawn.
        morphs.EndFrame();
        // Near to far inside opaque batches, far to near inside transparent ones: the depth test then skips
        // hidden pixels before they are shaded, and see-through ones blend in order.
        std::vector<size_t> order;
        std::vector<gl::InstanceData> sorted;
        for (Batch& b : cameraBatches) {
            // Sorts positions rather than the 80-byte instances, then copies each instance once
            // into its place.
            order.resize(b.instances.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            bool farFirst = b.key.transparent;
            std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
                return farFirst ? b.depths[x] > b.depths[y] : b.depths[x] < b.depths[y];
            });
            sorted.clear();
            for (size_t i : order) sorted.push_back(b.instances[i]);
            // The swap also hands the batch's old storage to `sorted` for the next round.
            b.instances.swap(sorted);
        }
        // Opaque first (the key orders them so), then transparent from far to near.
        std::sort(cameraBatches.begin(), cameraBatches.end(), [](const Batch& a, const Batch& b) {
            // WorldPass relies on this split: it turns blending on at the first transparent batch
            // and keeps it on. Among transparent batches, one whose nearest instance is 30 away
            // draws before one at 5. The positions in `cameraIndex` no longer match after this
            // sort.
            if (a.key.transparent != b.key.transparent) return !a.key.transparent;
            if (a.key.transparent) return a.nearest > b.nearest;
            return a.largest < b.largest;
        });
    }

    // Offsets come first, because the total decides the buffer's size before anything is copied.
    // Camera batches of 3 and 2 instances and a shadow batch of 4 get offsets 0, 240 and 400 and
    // need 720 bytes.
    void UploadInstances() {
        size_t count = 0;
        for (auto* list : {&cameraBatches, &shadowBatches})
            for (Batch& b : *list) {
                b.offset = count * sizeof(gl::InstanceData);
                count += b.instances.size();
            }
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // At least one instance's worth, so the buffer never has zero size.
        size_t bytes = std::max<size_t>(count, 1) * sizeof(gl::InstanceData);
        // Grows by half more than needed, 720 bytes to 1080, so a slowly growing scene does not
        // resize it every frame.
        if (bytes > instanceCapacity) instanceCapacity = bytes + bytes / 2;
        // Passing null gives the buffer fresh storage, so the driver need not wait for draws that
        // still read last frame's instances.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
        for (auto* list : {&cameraBatches, &shadowBatches})
            for (Batch& b : *list)
                if (!b.instances.empty())
                    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(b.offset),
                                    GLsizeiptr(b.instances.size() * sizeof(gl::InstanceData)),
                                    b.instances.data());
    }

    // Needs the instances uploaded already. It changes the framebuffer and viewport, which Render
    // sets back afterwards.
    void ShadowPass(const Mat4& lightMatrix) {
        shadowMap.BeginPass();
        shadow.Use();
        glUniformMatrix4fv(shadow.Uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightMatrix));
        for (const Batch& b : shadowBatches) {
            b.key.mesh->Bind(instanceBuffer, b.offset);
            b.key.mesh->DrawInstanced(int(b.instances.size()));
            ++stats.drawCalls;
            ++stats.shadowDrawCalls;
            stats.shadowInstances += int(b.instances.size());
        }
        shadowMap.EndPass();
    }

    // After the opaque world, at the far plane: only the pixels nothing covers are filled.
    void Sky(Color clear, const Mat4& viewProjection) {
        Vec3 top = ToVec3(clear);
        Vec3 horizon = Horizon(clear);
        // The sky leaves the depth buffer as the opaque world wrote it, so transparent surfaces
        // still test against that.
        glDepthMask(GL_FALSE);
        sky.Use();
        glUniformMatrix4fv(sky.Uniform("uInverseViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(glm::inverse(viewProjection)));
        glUniform3fv(sky.Uniform("uTop"), 1, glm::value_ptr(top));
        glUniform3fv(sky.Uniform("uHorizon"), 1, glm::value_ptr(horizon));
        glBindVertexArray(skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        ++stats.drawCalls;
    }

    void WorldPass(const Camera& camera, const Light* light, const Mat4& viewProjection,
                   const Mat4& lightMatrix, float shadowTexel, float targetDistance) {
        Vec3 cameraPosition = camera.transform()->position();
        Vec3 cameraForward = camera.transform()->forward();
        Vec3 fog = Horizon(camera.clearColor);
        // The shader wants the direction towards the light, so the light's own is negated. A scene
        // without a light gets a fixed one from above, with matching colours below.
        Vec3 toLight = light ? -glm::normalize(light->direction()) : glm::normalize(Vec3(0.3f, 1.f, -0.4f));
        Vec3 lightColor = light ? ToVec3(light->color) * light->intensity : Vec3(0.9f);
        Vec3 ambient = light ? ToVec3(light->ambientColor) : Vec3(0.5f, 0.55f, 0.65f);
        // Lighting in display values: the sun and the sky share out roughly one unit, so content colours
        // come out near themselves on lit faces and a calm shade darker on the others.
        Vec3 sun = lightColor * 0.55f;
        // An ambient of 0.4 gives 0.4 * 0.85 + 0.12 = 0.46, which with 0.55 from a white sun of
        // intensity 1 makes about one.
        Vec3 skyLight = ambient * 0.85f + Vec3(0.12f);
        Vec3 groundLight = ambient * 0.6f + Vec3(0.1f, 0.09f, 0.07f);
        // Into the map's [0, 1] square and depth range, so the shader only interpolates it.
        const Mat4 toMap =
            glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f)) * lightMatrix;
        // Uniforms belong to a program, so all four variants are set here; the batch loop can then
        // switch between them freely.
        for (auto& pair : world)
            for (gl::ShaderProgram& program : pair) {
                const gl::ShaderProgram* p = &program;
                p->Use();
                glUniformMatrix4fv(p->Uniform("uViewProjection"), 1, GL_FALSE,
                                   glm::value_ptr(viewProjection));
                // Clip coordinates of -1, 0 and 1 become 0, 0.5 and 1.
                glUniformMatrix4fv(p->Uniform("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(toMap));
                // In world units, 1.5 shadow texels, so the offset follows the map's resolution
                // and the area it covers.
                glUniform1f(p->Uniform("uShadowNormalOffset"), 1.5f * shadowTexel);
                glUniform3fv(p->Uniform("uToLight"), 1, glm::value_ptr(toLight));
                glUniform3fv(p->Uniform("uLightColor"), 1, glm::value_ptr(sun));
                glUniform3fv(p->Uniform("uAmbient"), 1, glm::value_ptr(skyLight));
                glUniform3fv(p->Uniform("uGroundAmbient"), 1, glm::value_ptr(groundLight));
                glUniform3fv(p->Uniform("uFogColor"), 1, glm::value_ptr(fog));
                // Tied to how far away the camera looks at the ground: at 10, fog runs from 18 to
                // 45 and shadows reach 25.
                glUniform2f(p->Uniform("uFogRange"), targetDistance * 1.8f, targetDistance * 4.5f);
                glUniform1f(p->Uniform("uShadowReach"), targetDistance * kShadowReach);
                glUniform3fv(p->Uniform("uCameraPosition"), 1, glm::value_ptr(cameraPosition));
                glUniform3fv(p->Uniform("uCameraForward"), 1, glm::value_ptr(cameraForward));
                // Texture unit numbers, matching the units bound after this loop.
                glUniform1i(p->Uniform("uTexture"), 0);
                glUniform1i(p->Uniform("uShadowMap"), 1);
                glUniform1f(p->Uniform("uShadowStrength"), 0.85f);
            }
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowMap.texture());
        // Leaves unit 0 active, so the batch loop's texture binds do not replace the shadow map on
        // unit 1.
        glActiveTexture(GL_TEXTURE0);
        const gl::ShaderProgram* current = nullptr;
        bool shadows = light && light->shadows;
        glEnable(GL_DEPTH_TEST);
        // Cleared depth equals the far plane's, so the sky drawn there would fail a strict
        // less-than test.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The camera's view mirrors Z (the scene looks along +Z), which turns screen winding around.
        glFrontFace(GL_CW);
        bool blending = false;
        for (const Batch& b : cameraBatches) {
            if (b.key.transparent && !blending) {
                // The sky has to be in place before the first transparent surface blends over it.
                Sky(camera.clearColor, viewProjection);
                // Sky switched programs, so the next batch has to call Use again even if its
                // program is the one used last.
                current = nullptr;
                blending = true;
                glEnable(GL_BLEND);
                // Alpha has its own factors so that an opaque background stays opaque: 0.5 over 1
                // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                // Set after Sky, which turns depth writes back on when it ends. Without writes,
                // one transparent surface does not hide another drawn later.
                glDepthMask(GL_FALSE);
            }
            bool receives = shadows && b.key.receiveShadows;
            // The white texture stands for no texture, so those batches use the variant that is
            // built without TEXTURED.
            const gl::ShaderProgram* program = &world[b.key.texture != resources->White().id][receives];
            if (program != current) {
                current = program;
                program->Use();
            }
            glBindTexture(GL_TEXTURE_2D, b.key.texture);
            glUniform4fv(program->Uniform("uUvTransform"), 1, glm::value_ptr(b.key.uvTransform));
            b.key.mesh->Bind(instanceBuffer, b.offset);
            b.key.mesh->DrawInstanced(int(b.instances.size()));
            ++stats.drawCalls;
            stats.instances += int(b.instances.size());
        }
        // No transparent batch came, so the sky is still to be drawn; it is drawn once per pass
        // either way.
        if (!blending) Sky(camera.clearColor, viewProjection);
        // Sets back the state changed above, so what draws next does not inherit blending, culling
        // or the reversed winding.
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
    }

    void Render(Scene& scene, int width, int height) {
        stats = {};
        GLint target = 0;
        // Remembered because the caller may have bound an offscreen target, and the shadow pass
        // binds another framebuffer.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        glViewport(0, 0, width, height);
        // Without a render world or a main camera the frame is only cleared, and the screen UI is
        // still drawn.
        RenderWorld* w = scene.FindService<RenderWorld>();
        Camera* camera = w ? w->mainCamera() : nullptr;
        Color clear = camera ? camera->clearColor : kNoCameraColor;
        glClearColor(clear.r, clear.g, clear.b, 1.f);
        // glClear obeys the depth mask, so with writes off the old depths would stay.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (camera) {
            Mat4 view = camera->worldToCameraMatrix();
            Mat4 viewProjection = camera->projectionMatrix() * view;
            Vec3 position = camera->transform()->position();
            // Its y gives the ground distance below: from height 10 with y = -0.5, the ground at y
            // = 0 is 10 / 0.5 = 20 away. A level or upward view meets no ground and uses 25.
            Vec3 forward = camera->transform()->forward();
            // Shadows and fog centre on where the camera looks at the ground.
            float distance = forward.y < -0.05f ? std::clamp(-position.y / forward.y, 2.f, 200.f) : 25.f;
            Light* light = w->mainLight();
            bool shadows = light && light->shadows;
            // Fit sets this to the shadow map's texel size; it stays 0 without shadows.
            float texel = 0.f;
            Mat4 lightMatrix =
                shadows ? shadowMap.Fit(*light, viewProjection, distance * kShadowReach, texel) : Mat4(1.f);
            gl::Frustum viewFrustum(viewProjection);
            gl::Frustum lightFrustum(lightMatrix);
            // The view up to where shadows have faded out (the world shader's fade ends there).
            gl::Frustum receivers = viewFrustum;
            // Replaces the far plane. The value is the room left before the limit: with a distance
            // of 10 the limit is 21.25, so a point 20 ahead gives 1.25 and is inside, and one 30
            // ahead gives -8.75.
            receivers.planes[5] =
                Vec4(-forward, glm::dot(forward, position) + distance * kShadowReach * 0.85f);
            // Unit length matters: ShadowLength and the sweep in Collect measure distances along
            // it.
            Vec3 lightDirection = light ? glm::normalize(light->direction()) : Vec3(0.f, -1.f, 0.f);
            Collect(*w, viewFrustum, shadows ? &lightFrustum : nullptr, receivers, lightDirection, position,
                    forward);
            // Both passes draw from this buffer, so it is filled before either starts.
            UploadInstances();
            if (shadows) {
                ShadowPass(lightMatrix);
                // Back to the caller's framebuffer, which need not be 0, and to its full size.
                glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
                glViewport(0, 0, width, height);
            }
            WorldPass(*camera, light, viewProjection, lightMatrix, texel, distance);
            // The rasteriser's threads start on the world while this thread queues particles, labels and UI.
            glFlush();
            stats.drawCalls += ui->DrawWorld(*w, *camera, viewProjection, stats.sprites, stats.culledSprites);
        }
        stats.drawCalls += ui->DrawScreen(scene);
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as the unique_ptr's deleter requires.
Renderer::~Renderer() = default;

void Renderer::Prepare() {
    gl::UiPainter::PrepareFont();
}

bool Renderer::Init(std::string& error) {
    return impl_->Init(error);
}

void Renderer::Render(Scene& scene, int pixelWidth, int pixelHeight) {
    impl_->Render(scene, pixelWidth, pixelHeight);
}

// The reference shows the latest frame and is reset when the next Render starts, so copy it to
// compare frames.
const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

// Reads the framebuffer bound at the time of the call, so bind the wanted target first. The size
// should be the one the frame was rendered at.
Image Renderer::ReadPixels(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    image.rgba.resize(raw.size());
    const size_t row = size_t(width) * 4;
    // GL returns the bottom row first, while the image starts at the top: with a height of 3, row
    // 0 comes from raw row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&image.rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
    // Makes the image fully opaque, whatever alpha blending left in the framebuffer.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

// Blocks until the GL has completed all commands issued so far.
void Renderer::Finish() {
    glFinish();
}

OffscreenTarget::~OffscreenTarget() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
}

// Leaves the new framebuffer bound, also on failure, where `error` gives the size and the
// destructor still frees the objects.
bool OffscreenTarget::Create(int width, int height, std::string& error) {
    width_ = width;
    height_ = height;
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the offscreen framebuffer (" + std::to_string(width) + "x" + std::to_string(height) +
                ") is incomplete";
        return false;
    }
    return true;
}

void OffscreenTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

// Framebuffer 0 is the one that came with the context.
void OffscreenTarget::BindDefault() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace wy::render
