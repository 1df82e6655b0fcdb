/*
 * Keeps one live list per kind of drawable component and picks the main camera and light from
 * them. Join and Leave reach the right list through overloading: the static type of the component
 * pointer chooses which Add or Remove runs.
 */
#include "platform/render/RenderWorld.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/TextLabel.h"

namespace wy {

void RenderWorld::Add(MeshRenderer* renderer) {
    renderers_.Add(renderer);
}
void RenderWorld::Remove(const MeshRenderer* renderer) {
    renderers_.Remove(renderer);
}
void RenderWorld::Add(ParticleSystem* system) {
    particles_.Add(system);
}
void RenderWorld::Remove(const ParticleSystem* system) {
    particles_.Remove(system);
}
void RenderWorld::Add(Camera* camera) {
    cameras_.Add(camera);
}
void RenderWorld::Remove(const Camera* camera) {
    cameras_.Remove(camera);
}
void RenderWorld::Add(Light* light) {
    lights_.Add(light);
}
void RenderWorld::Remove(const Light* light) {
    lights_.Remove(light);
}
void RenderWorld::Add(TextLabel* label) {
    labels_.Add(label);
}
void RenderWorld::Remove(const TextLabel* label) {
    labels_.Remove(label);
}

Camera* RenderWorld::mainCamera() const {
    // An entry may be null, so it is tested before use. With several tagged cameras the first in
    // the list wins.
    for (const Ref<Camera>& c : cameras())
        if (c && c->gameObject()->CompareTag("MainCamera")) return c.get();
    return nullptr;
}

Light* RenderWorld::mainLight() const {
    // List order alone decides, so another light can become the main one when the first leaves.
    for (const Ref<Light>& l : lights())
        if (l) return l.get();
    return nullptr;
}

}  // namespace wy
