/*
 * Handles the changes a scene must hear about: switched activity and added components.
 */
#include "platform/scene/GameObject.h"

#include "platform/scene/Scene.h"

namespace wy {

GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (scene_) scene_->OnActiveInHierarchyChanged(this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component, int executionOrder) {
    Component* c = component.get();
    // The back pointer and the list entry come first, because RegisterComponent may run Awake
    // before it returns, and Awake may use both.
    c->gameObject_ = this;
    c->executionOrder_ = executionOrder;
    components_.push_back(std::move(component));
    ComponentsChanged();
    if (scene_) scene_->RegisterComponent(c);
    return c;
}

}  // namespace wy
