#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Math.h"
#include "platform/routine/RoutineScheduler.h"
#include "platform/scene/GameObject.h"

namespace wy {

class TweenManager;
class Template;

// A fixed-step simulation the scene drives inside its physics steps (the physics world).
class PhysicsStepper {
public:
    virtual ~PhysicsStepper() = default;
    // Advances the simulation one fixed step and delivers its contact and trigger events.
    virtual void Step(float fixedDeltaTime) = 0;
};

// Scene-wide state of an engine module (the physics world, navigation, the screen UI's event system).
// Made on first use, destroyed after every object of the scene is gone.
class SceneService {
public:
    virtual ~SceneService() = default;
};

// Builds an object tree whole: no hook runs until Finish(), which then wakes the whole tree.
class TreeBuild {
public:
    explicit TreeBuild(Scene& scene) : scene_(scene) {}
    ~TreeBuild();
    TreeBuild(const TreeBuild&) = delete;
    TreeBuild& operator=(const TreeBuild&) = delete;

    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Runs Awake on every component of the active objects built, then OnEnable.
    void Finish();
    // Removes everything built so far, with no hook (a build that failed part way).
    void Abandon();
    const std::vector<GameObject*>& objects() const { return objects_; }

private:
    Scene& scene_;
    std::vector<GameObject*> objects_;
    bool finished_ = false;
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene being run; one at a time, so game code and tweens reach it without a parameter.
    static Scene* Current();

    // A live object: components added to it wake at once.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // An instance of a content template (defined with the content loader).
    GameObject* Instantiate(const Template& source, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    GameObject* Instantiate(const Template& source, Transform* parent = nullptr);

    // Marks for destruction at the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);

    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // "/Root/Child" or "Root/Child", from the scene's roots; inactive objects included.
    GameObject* Find(std::string_view path) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->markedForDestroy_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->markedForDestroy_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            for (auto* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    std::vector<GameObject*> roots() const;
    size_t objectCount() const { return objects_.size(); }

    // One frame in the engine's fixed order; dt is this frame's time.
    void RunFrame(float dt);
    static constexpr float kFixedStep = 0.02f;
    static constexpr int kMaxFixedStepsPerFrame = 8;

    void SetPhysics(PhysicsStepper* physics) { physics_ = physics; }
    PhysicsStepper* physics() const { return physics_; }
    // Polls the event source (the window) before the frame's input is applied.
    void SetInputPoll(std::function<void()> poll) { inputPoll_ = std::move(poll); }
    // Routes the frame's applied input (the screen UI's hit-testing), still inside the input step.
    void SetInputDispatch(std::function<void()> dispatch) { inputDispatch_ = std::move(dispatch); }
    void SetRenderHook(std::function<void()> render) { render_ = std::move(render); }

    // The scene's one T, made on first use with T(Scene&).
    template <class T>
    T& Service() {
        for (auto& [type, service] : services_)
            if (type == typeid(T)) return static_cast<T&>(*service);
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        services_.emplace_back(typeid(T), std::move(owned));
        return ref;
    }
    template <class T>
    T* FindService() const {
        for (auto& [type, service] : services_)
            if (type == typeid(T)) return static_cast<T*>(service.get());
        return nullptr;
    }

    RoutineScheduler& routines() { return routines_; }
    TweenManager& tweens() { return *tweens_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class TreeBuild;

    GameObject* NewObject(std::string name, Transform* parent, bool underConstruction);
    void RegisterComponent(Component* c);
    // Lists an activation works through, one set per nesting level (a hook may activate objects in
    // turn), kept between calls so showing and hiding objects allocates nothing once warmed up.
    struct ActivationLists {
        std::vector<GameObject*> subtree, changed, woke;
        std::vector<Component*> components;
    };
    class ActivationScope;
    void WakeTree(const std::vector<GameObject*>& objects);  // Awake for all, then OnEnable
    void OnActiveInHierarchyChanged(GameObject* object);     // after SetActive or SetParent
    void CollectSubtree(GameObject* object, std::vector<GameObject*>& out) const;
    void RefreshActiveInHierarchy(GameObject* object, std::vector<GameObject*>& changed);
    void DisableComponent(Component* c);
    void EnableComponent(Component* c);
    void RunPendingStarts();
    template <class F>
    void ForEachUpdatable(int loop, F&& call);
    void FlushDestroyed();
    void RemoveDying();

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
    std::vector<Component*> ordered_;                   // by execution order, then creation
    std::vector<Component*> pendingStart_;
    // Per loop, the components that may have that hook, rebuilt from ordered_ when either changes; a loop
    // walks its list as it stood when the loop began.
    std::array<std::vector<Component*>, 3> updatable_;
    std::array<bool, 3> updatableStale_{true, true, true};
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<std::unique_ptr<ActivationLists>> activationLists_;
    size_t activationDepth_ = 0;
    std::vector<Ref<Component>> componentDestroyQueue_;
    RoutineScheduler routines_;
    std::unique_ptr<TweenManager> tweens_;
    PhysicsStepper* physics_ = nullptr;
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneService>>> services_;
    std::function<void()> inputPoll_;
    std::function<void()> inputDispatch_;
    std::function<void()> render_;
    uint64_t nextCreationIndex_ = 1;
    float fixedAccumulator_ = 0.f;
    bool tearingDown_ = false;
    Scene* previous_ = nullptr;
};

}  // namespace wy
