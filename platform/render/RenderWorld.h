#pragma once
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/LiveList.h"
#include "platform/scene/Scene.h"

namespace wy {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class TextLabel;

// What a scene draws: the live renderers, particle systems, cameras, lights and world labels, so the renderer
// walks lists instead of searching the scene. Lists change only in OnEnable and OnDisable.
class RenderWorld final : public SceneService {
public:
    explicit RenderWorld(Scene&) {}

    // Blend-shape renderers are among the mesh renderers.
    const std::vector<Ref<MeshRenderer>>& renderers() const { return renderers_.items(); }
    const std::vector<Ref<ParticleSystem>>& particleSystems() const { return particles_.items(); }
    const std::vector<Ref<Camera>>& cameras() const { return cameras_.items(); }
    const std::vector<Ref<Light>>& lights() const { return lights_.items(); }
    const std::vector<Ref<TextLabel>>& labels() const { return labels_.items(); }

    // The first live camera on an object tagged "MainCamera"; null when there is none.
    Camera* mainCamera() const;
    // The first live light; null when there is none.
    Light* mainLight() const;

    // The components' side.
    void Add(MeshRenderer* renderer);
    void Remove(const MeshRenderer* renderer);
    void Add(ParticleSystem* system);
    void Remove(const ParticleSystem* system);
    void Add(Camera* camera);
    void Remove(const Camera* camera);
    void Add(Light* light);
    void Remove(const Light* light);
    void Add(TextLabel* label);
    void Remove(const TextLabel* label);

    // For a component's OnEnable and OnDisable.
    template <class T>
    static void Join(T* component) {
        component->scene()->template Service<RenderWorld>().Add(component);
    }
    template <class T>
    static void Leave(T* component) {
        if (auto* world = component->scene()->template FindService<RenderWorld>()) world->Remove(component);
    }

private:
    LiveList<MeshRenderer> renderers_;
    LiveList<ParticleSystem> particles_;
    LiveList<Camera> cameras_;
    LiveList<Light> lights_;
    LiveList<TextLabel> labels_;
};

}  // namespace wy
