#pragma once
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/LiveList.h"
#include "platform/scene/Scene.h"

namespace wy {

class AudioListener;
class AudioSource;

// What a scene can be heard playing: the live sources and listeners, for the mixer to walk.
class AudioWorld final : public SceneService {
public:
    explicit AudioWorld(Scene&) {}

    const std::vector<Ref<AudioSource>>& sources() const { return sources_.items(); }
    const std::vector<Ref<AudioListener>>& listeners() const { return listeners_.items(); }
    // The first live listener; null when there is none.
    AudioListener* listener() const;

    void Add(AudioSource* source);
    void Remove(const AudioSource* source);
    void Add(AudioListener* listener);
    void Remove(const AudioListener* listener);

    // For a component's OnEnable and OnDisable.
    template <class T>
    static void Join(T* component) {
        component->scene()->template Service<AudioWorld>().Add(component);
    }
    template <class T>
    static void Leave(T* component) {
        if (auto* world = component->scene()->template FindService<AudioWorld>()) world->Remove(component);
    }

private:
    LiveList<AudioSource> sources_;
    LiveList<AudioListener> listeners_;
};

}  // namespace wy
