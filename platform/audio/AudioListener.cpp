/*
 * Adds the listener to its scene's AudioWorld on enable and removes it on disable.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioWorld.h"

namespace wy {

void AudioListener::OnEnable() {
    AudioWorld::Join(this);
}
void AudioListener::OnDisable() {
    AudioWorld::Leave(this);
}

}  // namespace wy
