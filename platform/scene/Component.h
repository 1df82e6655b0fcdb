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
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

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
    bool dying_ = false;  // its OnDestroy is running in this flush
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
