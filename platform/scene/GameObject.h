/*
 * Holds an object's components and answers typed lookups on itself, its children and its parents.
 * The object owns its components, Transform included, while the scene owns the object and keeps
 * activeInHierarchy_ up to date. Lookups scan the component list with dynamic_cast on each call,
 * and the version counters let callers cache the results.
 */
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace wy {

class Scene;

class GameObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    bool markedForDestroy() const { return markedForDestroy_; }

    template <class T>
    T* AddComponent();
    // Adds an already constructed component (content and reflection use this).
    Component* AddComponent(std::unique_ptr<Component> component, int executionOrder);

    // A base type matches too, and the first match in the order of adding wins. Returns null when
    // there is none.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Grows whenever a component is added or removed, for callers that cache what the list holds.
    uint32_t componentsVersion() const { return componentsVersion_; }
    // Grows whenever any object anywhere gains or loses a component: a cache over many objects holds
    // while it stands still.
    static uint64_t anyComponentsVersion() { return anyComponentsVersion_.load(std::memory_order_relaxed); }

    ~GameObject() override;

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend class TreeBuild;
    // Private, so that objects come from Scene::NewObject, which also gives them their Transform
    // and their place in the scene.
    GameObject(Scene* scene, std::string name);

    Scene* scene_;
    // Points into components_, which owns it; Scene::NewObject puts it there first, and
    // Scene::Destroy refuses to remove it.
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t componentsVersion_ = 0;
    inline static std::atomic<uint64_t> anyComponentsVersion_{1};
    void ComponentsChanged() {
        ++componentsVersion_;
        // Relaxed is enough for a counter that just signals a change; it does not order other
        // memory between threads.
        anyComponentsVersion_.fetch_add(1, std::memory_order_relaxed);
    }
    uint64_t creationIndex_ = 0;
    // The object's own switch. activeInHierarchy_ is this flag combined with the parent's
    // activeInHierarchy_, stored so that loops need not climb the tree.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool markedForDestroy_ = false;
    // Set when the destroy flush takes the object up, whereas markedForDestroy_ is set as soon as
    // Destroy is called.
    bool dying_ = false;
    bool underConstruction_ = false;  // a tree being built whole: hooks wait until it is finished
};

// Awake and OnEnable may already have run when this returns, so values the caller sets on the
// result come too late for them. The object keeps ownership.
template <class T>
T* GameObject::AddComponent() {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    AddComponent(std::move(owned), ExecutionOrderOf<T>());
    return raw;
}

// Depth first: the object itself, then each child's whole subtree in turn. Without includeInactive
// an inactive object ends the search of its branch, since nothing below it can be active.
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

// Same order and same pruning as GetComponentInChildren, but it gathers each match instead of
// stopping at the first.
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_->children())
        for (auto* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    // Starts at the object itself and takes the nearest match; activity is not checked on the way
    // up.
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace wy
