/*
 * Owns the objects and drives them frame by frame: input, pending starts, fixed steps, updates,
 * routines, tweens, late updates, rendering, then destruction. Registered components sit in
 * ordered_, and the list of each update loop is rebuilt from it when marked stale. Hooks may
 * create, switch or destroy objects in the middle of a walk, so walks use copies or indexes, and
 * destruction waits in queues for FlushDestroyed. TreeBuild creates a whole tree with its hooks
 * held back, then wakes it in one go.
 */
#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/content/ObjectPath.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/tween/TweenManager.h"

namespace wy {
namespace {
Scene* g_current = nullptr;

// Registered components have distinct creation indexes, so ties cannot occur: order 0 with index 9
// runs before order 900 with index 4, and two components at order 0 run oldest first.
bool RunsBefore(const Component* a, const Component* b) {
    if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
    return a->creationIndex() < b->creationIndex();
}
}  // namespace

Scene::Scene() : tweens_(std::make_unique<TweenManager>()) {
    // The scene current until now is remembered, so the destructor can make it current again.
    previous_ = g_current;
    g_current = this;
    Time::Reset();
}

Scene::~Scene() {
    tearingDown_ = true;
    // OnDestroy hooks may create objects; a few rounds settle them, and the rest go without hooks.
    for (int round = 0; round < 8 && !objects_.empty(); ++round) {
        for (GameObject* root : roots()) Destroy(root);
        FlushDestroyed();
    }
    tweens_.reset();
    objects_.clear();
    physics_ = nullptr;
    while (!services_.empty()) services_.pop_back();  // newest first
    if (g_current == this) g_current = previous_;
}

Scene* Scene::Current() {
    return g_current;
}

GameObject* Scene::NewObject(std::string name, Transform* parent, bool underConstruction) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* object = owned.get();
    object->creationIndex_ = nextCreationIndex_++;
    object->underConstruction_ = underConstruction;
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = object;
    // The Transform does not pass through RegisterComponent, so it gets no place in ordered_ or
    // pendingStart_. These flags keep WakeTree from calling Awake on it.
    transform->awoken_ = transform->started_ = true;
    object->transform_ = transform.get();
    object->components_.push_back(std::move(transform));
    if (parent) {
        object->transform_->parent_ = parent;
        parent->children_.push_back(object->transform_);
    }
    // activeSelf_ starts true, so the parent alone decides; an object without a parent starts
    // active.
    object->activeInHierarchy_ = !parent || parent->gameObject()->activeInHierarchy_;
    objects_.push_back(std::move(owned));
    return object;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false);
}

void Scene::RegisterComponent(Component* c) {
    c->creationIndex_ = nextCreationIndex_++;
    // Inserting at the upper bound keeps ordered_ sorted. With orders 0 and 900 present, a new
    // component at 0 lands between them, behind the older one.
    ordered_.insert(std::upper_bound(ordered_.begin(), ordered_.end(), c, RunsBefore), c);
    updatableStale_.fill(true);
    c->startPending_ = true;
    // Queued even when inactive: RunPendingStarts leaves it waiting until it is awake, enabled and
    // active.
    pendingStart_.push_back(c);
    GameObject* object = c->gameObject_;
    // WakeTree gives such a component its Awake later, when the build finishes or the object
    // becomes active.
    if (object->underConstruction_ || !object->activeInHierarchy_) return;
    c->awoken_ = true;
    c->Awake();
    // Checked after Awake, which may have disabled the component or deactivated its object.
    if (c->enabled_ && object->activeInHierarchy_) EnableComponent(c);
}

void Scene::EnableComponent(Component* c) {
    // enableCalled_ pairs the hooks: no second OnEnable without an OnDisable between them. It is
    // set before the hook runs, so a nested call returns here.
    if (c->enableCalled_ || c->dying_) return;
    c->enableCalled_ = true;
    c->OnEnable();
}

void Scene::DisableComponent(Component* c) {
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    c->OnDisable();
}

// The next level's lists, emptied, for as long as the scope lives.
class Scene::ActivationScope {
public:
    explicit ActivationScope(Scene& scene) : scene_(scene) {
        // Hooks can switch other objects while an outer walk is still reading its lists, so each
        // nesting depth has its own set, reused later to save allocations. The sets are held by
        // pointer, so adding a depth does not move those in use.
        if (scene_.activationDepth_ == scene_.activationLists_.size())
            scene_.activationLists_.push_back(std::make_unique<ActivationLists>());
        lists_ = scene_.activationLists_[scene_.activationDepth_++].get();
        lists_->subtree.clear();
        lists_->changed.clear();
        lists_->woke.clear();
        lists_->components.clear();
    }
    ~ActivationScope() { --scene_.activationDepth_; }
    // A copy would lower activationDepth_ a second time and hand lists still in use to another
    // walk.
    ActivationScope(const ActivationScope&) = delete;
    ActivationScope& operator=(const ActivationScope&) = delete;
    ActivationLists& lists() { return *lists_; }

private:
    Scene& scene_;
    ActivationLists* lists_ = nullptr;
};

// Two passes, so that Awake has run across the active tree before this walk calls the first
// OnEnable, and OnEnable can rely on what its neighbours set up in Awake.
void Scene::WakeTree(const std::vector<GameObject*>& objects) {
    ActivationScope scope(*this);
    std::vector<Component*>& components = scope.lists().components;
    for (GameObject* o : objects) {
        if (!o->activeInHierarchy_ || o->dying_) continue;
        components.clear();
        // A copy, because Awake may add components and so reallocate components_. An added one is
        // woken by RegisterComponent itself.
        for (auto& c : o->components_) components.push_back(c.get());
        for (Component* c : components) {
            // Activity is read again for each component, since an earlier Awake may have switched
            // the object off.
            if (c->awoken_ || !o->activeInHierarchy_) continue;
            c->awoken_ = true;
            c->Awake();
        }
    }
    for (GameObject* o : objects) {
        if (!o->activeInHierarchy_ || o->dying_) continue;
        // Collected afresh to include components added in the first pass; those already enabled
        // are turned away by EnableComponent.
        components.clear();
        for (auto& c : o->components_) components.push_back(c.get());
        for (Component* c : components)
            if (c->awoken_ && c->enabled_ && o->activeInHierarchy_) EnableComponent(c);
    }
}

void Scene::CollectSubtree(GameObject* object, std::vector<GameObject*>& out) const {
    out.push_back(object);
    for (Transform* child : object->transform_->children_) CollectSubtree(child->gameObject(), out);
}

// Updates the flags and reports the objects that flipped, but runs no hooks. An object whose own
// switch is on still gets false under an inactive parent.
void Scene::RefreshActiveInHierarchy(GameObject* object, std::vector<GameObject*>& changed) {
    ActivationScope scope(*this);
    std::vector<GameObject*>& subtree = scope.lists().subtree;
    CollectSubtree(object, subtree);
    for (GameObject* o : subtree) {  // pre-order: a parent is settled before its children
        Transform* parent = o->transform_->parent_;
        bool now = o->activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
        if (now != o->activeInHierarchy_) {
            o->activeInHierarchy_ = now;
            changed.push_back(o);
        }
    }
}

void Scene::OnActiveInHierarchyChanged(GameObject* object) {
    ActivationScope scope(*this);
    ActivationLists& lists = scope.lists();
    std::vector<GameObject*>& changed = lists.changed;
    RefreshActiveInHierarchy(object, changed);
    // Nothing flips when, for example, an object is switched on under an inactive parent. In a
    // tree under construction the hooks wait for TreeBuild::Finish.
    if (changed.empty() || object->underConstruction_) return;
    std::vector<GameObject*>& woke = lists.woke;
    std::vector<Component*>& components = lists.components;
    for (GameObject* o : changed) {
        if (o->activeInHierarchy_) {
            woke.push_back(o);
            continue;
        }
        components.clear();
        for (auto& c : o->components_) components.push_back(c.get());
        for (Component* c : components) {
            // An OnDisable hook may have switched the object on again; the remaining components
            // then stay enabled.
            if (o->activeInHierarchy_) break;
            DisableComponent(c);
            // Deactivation ends routines but leaves delayed calls scheduled; FlushDestroyed is
            // where those are cancelled.
            routines_.StopAll(c);
        }
    }
    if (!woke.empty()) WakeTree(woke);
}

void Scene::RunPendingStarts() {
    if (pendingStart_.empty()) return;
    // Start may register components, which would disturb a walk over pendingStart_ itself. Those
    // newcomers are not in the batch and wait for the next frame.
    std::vector<Component*> batch = pendingStart_;
    std::stable_sort(batch.begin(), batch.end(), RunsBefore);
    for (Component* c : batch) {
        // Tested just before each call, because an earlier Start in the batch may have disabled or
        // deactivated this component.
        if (c->started_ || c->dying_ || !c->awoken_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_)
            continue;
        c->started_ = true;
        c->Start();
    }
    // Components that were not ready stay queued and are tried again next frame.
    std::erase_if(pendingStart_, [](Component* c) { return c->started_ || c->dying_; });
}

// Calls one update hook on each ready component in execution order. An empty base hook sets its
// quiet bit when first called, which drops the component from that loop at the next rebuild.
// LateUpdate is loop 2, so its bit is 1 << 2 = 4.
template <class F>
void Scene::ForEachUpdatable(int loop, F&& call) {
    std::vector<Component*>& list = updatable_[size_t(loop)];
    uint8_t bit = uint8_t(1u << loop);
    if (updatableStale_[size_t(loop)]) {
        list.clear();
        for (Component* c : ordered_)
            if (!(c->quietUpdates_ & bit)) list.push_back(c);
        updatableStale_[size_t(loop)] = false;
    }
    bool quieted = false;
    // By index and size as the loop began: components made during it join the list afterwards.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        // Components that are not ready stay in the list and are skipped, so enabling or starting
        // one needs no rebuild.
        if (!(c->started_ && c->enabled_ && c->gameObject_->activeInHierarchy_ && !c->dying_)) continue;
        call(c);
        quieted |= (c->quietUpdates_ & bit) != 0;
    }
    if (quieted) updatableStale_[size_t(loop)] = true;
}

void Scene::RunFrame(float dt) {
    if (inputPoll_) inputPoll_();
    Input::BeginFrame();
    if (inputDispatch_) inputDispatch_();
    Time::BeginFrame(dt);
    // Starts come before the fixed steps and updates, which skip components that have not started.
    RunPendingStarts();
    fixedAccumulator_ += dt;
    int steps = 0;
    // Runs as many whole steps as the saved time holds: if the step were 0.02, a frame of 0.05
    // would run two and carry 0.01 over. The small tolerance lets a sum that rounding left just
    // under a step still count.
    while (fixedAccumulator_ + 1e-5f >= kFixedStep && steps < kMaxFixedStepsPerFrame) {
        Time::SetInFixedStep(true);
        ForEachUpdatable(Component::kFixedUpdateLoop, [](Component* c) { c->FixedUpdate(); });
        if (physics_) physics_->Step(kFixedStep);
        Time::SetInFixedStep(false);
        fixedAccumulator_ -= kFixedStep;
        ++steps;
    }
    // True just when the loop stopped at its step limit; otherwise less than one step remains and
    // is kept.
    if (fixedAccumulator_ >= kFixedStep) fixedAccumulator_ = 0.f;  // too far behind: drop the backlog
    ForEachUpdatable(Component::kUpdateLoop, [](Component* c) { c->Update(); });
    routines_.ResumeFrame();
    routines_.FireDueInvokes();
    tweens_->Advance(dt);
    ForEachUpdatable(Component::kLateUpdateLoop, [](Component* c) { c->LateUpdate(); });
    if (render_) render_();
    routines_.ResumeEndOfFrame();
    // Last, so pointers to destroyed objects and components stay valid through the frame's hooks
    // and rendering.
    FlushDestroyed();
}

// Marks the whole subtree at once but queues just its root. The objects keep existing until the
// flush, which collects the subtree again and so also takes children attached in the meantime.
void Scene::Destroy(GameObject* object) {
    if (!object || object->markedForDestroy_) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* o : subtree) {
        o->markedForDestroy_ = true;
        for (auto& c : o->components_) c->markedForDestroy_ = true;
    }
    destroyQueue_.push_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->markedForDestroy_) return;
    // Lookups and hierarchy walks use transform_ without a null check, so it has to last as long
    // as its object.
    if (component == component->gameObject_->transform_) {
        Log::Error("Destroy: a Transform cannot be removed from " + component->gameObject_->name);
        return;
    }
    component->markedForDestroy_ = true;
    componentDestroyQueue_.push_back(component);
}

void Scene::FlushDestroyed() {
    // Hooks may destroy more; each round settles what was marked before it began.
    for (int round = 0; round < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
        // The queues are taken over and emptied first, so whatever the hooks destroy lands in the
        // next round. Anything left after 64 rounds stays queued for the next flush.
        auto objectQueue = std::move(destroyQueue_);
        auto componentQueue = std::move(componentDestroyQueue_);
        destroyQueue_.clear();
        componentDestroyQueue_.clear();

        std::vector<GameObject*> dyingObjects;  // children before parents
        for (auto& ref : objectQueue) {
            GameObject* root = ref.get();
            // A root can be queued after one of its own children; dying_ keeps an object from
            // being collected twice.
            if (!root || root->dying_) continue;
            std::vector<GameObject*> subtree;
            CollectSubtree(root, subtree);
            // Reversed pre-order: a root with children A and B is collected as root, A, B and
            // taken as B, A, root.
            for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
                if ((*it)->dying_) continue;
                (*it)->dying_ = true;
                dyingObjects.push_back(*it);
            }
        }
        std::vector<Component*> dying;
        for (GameObject* o : dyingObjects)
            for (auto& c : o->components_)
                if (c.get() != o->transform_) dying.push_back(c.get());
        // Components of dying objects were gathered above, so just those leaving a surviving
        // object are added.
        for (auto& ref : componentQueue)
            if (Component* c = ref.get(); c && !c->gameObject_->dying_) dying.push_back(c);

        for (Component* c : dying) {
            DisableComponent(c);
            // A component that was never awake gets no OnDestroy, just as DisableComponent calls
            // no OnDisable where none is owed.
            if (c->awoken_) c->OnDestroy();
        }
        // A separate pass after all the hooks, so routines and delayed calls started by an
        // OnDestroy are dropped too, before their owner is freed.
        for (Component* c : dying) {
            c->dying_ = true;
            routines_.StopAll(c);
            routines_.CancelInvoke(c, nullptr);
        }
        RemoveDying();
    }
}

// Drops the scene's raw pointers to dying components first, then frees them. The update lists
// still hold such pointers, but being marked stale they are rebuilt before their next use.
void Scene::RemoveDying() {
    std::erase_if(ordered_, [](Component* c) { return c->dying_; });
    updatableStale_.fill(true);
    std::erase_if(pendingStart_, [](Component* c) { return c->dying_; });
    for (auto& o : objects_) {
        if (o->dying_) {
            Transform* parent = o->transform_->parent_;
            // Just the top of a dying subtree needs detaching, because its parent lives on and
            // would keep a dangling child pointer. Below it, parent and child go together.
            if (parent && !parent->gameObject()->dying_) o->transform_->DetachFromParent();
        } else {
            if (std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->dying_; }))
                o->ComponentsChanged();
        }
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->dying_; });
}

// Scans objects in creation order, so the oldest match wins. Inactive objects and those marked for
// destruction are passed over.
GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->markedForDestroy_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->markedForDestroy_ && o->tag == tag) out.push_back(o.get());
    return out;
}

// Returns a new list, inactive roots included, so callers may create or destroy objects while
// walking it.
std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform_->parent_ && !o->dying_) out.push_back(o.get());
    return out;
}

GameObject* Scene::Find(std::string_view path) const {
    std::vector<Transform*> roots;
    for (auto& o : objects_)
        if (!o->transform_->parent_ && !o->dying_) roots.push_back(o->transform_);
    Transform* found = content::WalkAbsolute<Transform>(
        roots, path, [](Transform* t) -> const std::string& { return t->gameObject()->name; },
        &content::ChildNamed, [](Transform*) { return false; });
    return found ? found->gameObject() : nullptr;
}

// A build dropped before Finish, by an early return or an exception, leaves none of its objects in
// the scene.
TreeBuild::~TreeBuild() {
    if (!finished_) Abandon();
}

GameObject* TreeBuild::CreateObject(std::string name, Transform* parent) {
    GameObject* o = scene_.NewObject(std::move(name), parent, true);
    objects_.push_back(o);
    return o;
}

void TreeBuild::Finish() {
    if (finished_) return;
    finished_ = true;
    // The built trees' roots hang under live objects (or nothing); their activity is settled from there.
    std::vector<GameObject*> roots;
    // Must come before the flags are cleared: a parent still under construction is what shows that
    // an object is not a root of the build.
    for (GameObject* o : objects_) {
        Transform* parent = o->transform_->parent_;
        if (!parent || !parent->gameObject()->underConstruction_) roots.push_back(o);
    }
    // Cleared across the tree before any hook runs, so components added from an Awake are
    // registered and woken as usual.
    for (GameObject* o : objects_) o->underConstruction_ = false;
    std::vector<GameObject*> ignored;
    // The list of flipped objects is not needed, since WakeTree visits each built object anyway.
    for (GameObject* root : roots) scene_.RefreshActiveInHierarchy(root, ignored);
    scene_.WakeTree(objects_);
}

// Marks the built objects and components as dying and removes them directly, without the destroy
// queue. No OnDisable or OnDestroy runs, matching the Awake and OnEnable that were held back.
void TreeBuild::Abandon() {
    if (finished_) return;
    finished_ = true;
    for (GameObject* o : objects_) {
        o->dying_ = true;
        for (auto& c : o->components_) c->dying_ = true;
    }
    scene_.RemoveDying();
    objects_.clear();
}

}  // namespace wy
