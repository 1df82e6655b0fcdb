/*
 * Keeps a scene's running routines and delayed calls in two lists, each entry tied to the
 * component that owns it. Scene::RunFrame drives them in a fixed order: ResumeFrame and then
 * FireDueInvokes between Update and LateUpdate, ResumeEndOfFrame after the render callback.
 * StopAll and CancelInvoke let the scene drop an owner's work before that component is freed.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"

namespace wy {

// Runs the frame routines and the delayed calls of one scene.
class RoutineScheduler {
public:
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;

    void ResumeFrame();       // frame step: next frame, seconds, conditions
    void ResumeEndOfFrame();  // frame step: after rendering

    void Invoke(Component* owner, InvokeKey key, std::function<void()> call, float delay, float repeat);
    void CancelInvoke(const Component* owner, const InvokeKey* key);  // null key: every call of owner
    bool IsInvoking(const Component* owner, const InvokeKey* key) const;
    void FireDueInvokes();

private:
    struct Entry {
        uint64_t id = 0;
        Routine::Handle coroutine;
        Ref<Component> owner;
        bool running = false;
        bool stopped = false;
    };
    struct Delayed {
        uint64_t seq = 0;
        Ref<Component> owner;
        const Component* ownerRaw = nullptr;
        InvokeKey key;
        double due = 0.0;
        // Component::Invoke passes -1 for a call without repetition; InvokeRepeating passes its
        // interval in seconds.
        float repeat = -1.f;
        std::function<void()> call;
        bool cancelled = false;
    };

    void Resume(Entry& e);
    void Finish(Entry& e);
    void Compact();

    std::vector<std::unique_ptr<Entry>> routines_;
    std::vector<std::unique_ptr<Delayed>> delayed_;
    uint64_t nextId_ = 1;
    uint64_t nextSeq_ = 1;
    int walking_ = 0;
};

}  // namespace wy
