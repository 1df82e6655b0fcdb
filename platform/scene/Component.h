#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <typeindex>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/routine/Routine.h"

namespace wy {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;

// Identity of a delayed call: the member pointer's bytes and its class.
struct InvokeKey {
    std::type_index type = typeid(void);
    std::array<unsigned char, 16> bytes{};
    bool operator==(const InvokeKey&) const = default;

    template <class T>
    static InvokeKey Of(void (T::*method)()) {
        static_assert(sizeof(method) <= 16);
        InvokeKey key;
        key.type = typeid(T);
        std::memcpy(key.bytes.data(), &method, sizeof(method));
        return key;
    }
};

class Component : public Object {
public:
    // The component type this one derives from, for content references; a type derived from another
    // component type names it with WY_COMPONENT_BASE.
    using WyBase = Component;

    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    Scene* scene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Destroyed this frame, itself or with its object; it goes at the end of the frame.
    bool markedForDestroy() const { return markedForDestroy_; }
    int executionOrder() const { return executionOrder_; }
    uint64_t creationIndex() const { return creationIndex_; }

    template <class T>
    T* GetComponent() const;

    // Frame routines, owned by this component; they end when its object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Delayed calls by member pointer; the member pointer is the call's identity for cancelling.
    template <class T>
    void Invoke(void (T::*method)(), float delaySeconds) {
        ScheduleInvoke(
            InvokeKey::Of(method), [this, method] { (static_cast<T*>(this)->*method)(); }, delaySeconds,
            -1.f);
    }
    template <class T>
    void InvokeRepeating(void (T::*method)(), float delaySeconds, float repeatSeconds) {
        ScheduleInvoke(
            InvokeKey::Of(method), [this, method] { (static_cast<T*>(this)->*method)(); }, delaySeconds,
            repeatSeconds);
    }
    template <class T>
    void CancelInvoke(void (T::*method)()) {
        CancelInvokeKey(InvokeKey::Of(method));
    }
    void CancelInvoke();
    template <class T>
    bool IsInvoking(void (T::*method)()) const {
        return IsInvokingKey(InvokeKey::Of(method));
    }
    bool IsInvoking() const;

    // Hooks, all empty by default.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // Like the physics hooks below, the empty bodies take the component off the scene's loops for them.
    virtual void FixedUpdate() { quietUpdates_ |= 1u << kFixedUpdateLoop; }
    virtual void Update() { quietUpdates_ |= 1u << kUpdateLoop; }
    virtual void LateUpdate() { quietUpdates_ |= 1u << kLateUpdateLoop; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The physics hooks' empty bodies note that this component has no handler, so later events of that
    // kind skip it; an override never calls them.
    virtual void OnTriggerEnter(Collider&) { quietHooks_ |= kTriggerEnterHook; }
    virtual void OnTriggerStay(Collider&) { quietHooks_ |= kTriggerStayHook; }
    virtual void OnTriggerExit(Collider&) { quietHooks_ |= kTriggerExitHook; }
    virtual void OnCollisionEnter(const Collision&) { quietHooks_ |= kCollisionEnterHook; }
    virtual void OnCollisionStay(const Collision&) { quietHooks_ |= kCollisionStayHook; }
    virtual void OnCollisionExit(const Collision&) { quietHooks_ |= kCollisionExitHook; }

    enum PhysicsHook : uint8_t {
        kTriggerEnterHook = 1,
        kTriggerStayHook = 2,
        kTriggerExitHook = 4,
        kCollisionEnterHook = 8,
        kCollisionStayHook = 16,
        kCollisionExitHook = 32,
    };
    // False once the hook's empty body has run: the component does not handle it.
    bool MayHandle(PhysicsHook hook) const { return !(quietHooks_ & hook); }
    uint8_t quietPhysicsHooks() const { return quietHooks_; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    friend class TreeBuild;

    void ScheduleInvoke(InvokeKey key, std::function<void()> call, float delay, float repeat);
    void CancelInvokeKey(const InvokeKey& key);
    bool IsInvokingKey(const InvokeKey& key) const;

    GameObject* gameObject_ = nullptr;
    uint64_t creationIndex_ = 0;
    int executionOrder_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable is owed
    bool started_ = false;
    bool startPending_ = false;
    bool markedForDestroy_ = false;
    bool dying_ = false;        // its OnDestroy is running in this flush
    uint8_t quietHooks_ = 0;    // physics hooks found empty
    uint8_t quietUpdates_ = 0;  // per-frame hooks found empty, one bit per loop
    enum UpdateLoop { kFixedUpdateLoop, kUpdateLoop, kLateUpdateLoop, kUpdateLoops };
};

// Execution order of a component type: a static `kExecutionOrder` when the type declares one, else 0.
template <class T>
constexpr int ExecutionOrderOf() {
    if constexpr (requires { T::kExecutionOrder; })
        return T::kExecutionOrder;
    else
        return 0;
}

}  // namespace wy
