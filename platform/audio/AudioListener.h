#pragma once
#include "platform/content/Reflection.h"
#include "platform/scene/Component.h"

namespace wy {

// Where the game is heard from: the mixer places spatial sounds relative to the live listener.
class AudioListener : public Component {
public:
    // Master volume of everything heard, 0..1.
    static inline float volume = 1.f;

    void OnEnable() override;
    void OnDisable() override;

    WY_COMPONENT(AudioListener, 0)
};

}  // namespace wy
