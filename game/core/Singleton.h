#pragma once
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game::singleton {

// The hubs (game manager, ad manager, game controller) each keep `static inline wy::Ref<T> instance`
// and share these three steps, so a duplicate and a fresh test scene behave the same for all.

// In Awake: the first of its type becomes the instance; a later one destroys its own object.
template <class T>
bool Claim(T& self) {
    if (T::instance && T::instance.get() != &self) {
        self.scene()->Destroy(self.gameObject());
        return false;
    }
    T::instance = &self;
    return true;
}

// False for a duplicate waiting for its destruction: it does nothing in its first frame.
template <class T>
bool IsInstance(const T& self) {
    return T::instance.get() == &self;
}

// In OnDestroy: clears the instance only when it is still this one.
template <class T>
void Release(T& self) {
    if (T::instance.get() == &self) T::instance.reset();
}

}  // namespace game::singleton
