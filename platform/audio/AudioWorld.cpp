/*
 * Holds the enabled sources and listeners of one scene, which join and leave through their own
 * enable and disable callbacks.
 */
#include "platform/audio/AudioWorld.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"

namespace wy {

void AudioWorld::Add(AudioSource* source) {
    sources_.Add(source);
}
void AudioWorld::Remove(const AudioSource* source) {
    sources_.Remove(source);
}
void AudioWorld::Add(AudioListener* listener) {
    listeners_.Add(listener);
}
void AudioWorld::Remove(const AudioListener* listener) {
    listeners_.Remove(listener);
}

AudioListener* AudioWorld::listener() const {
    // A listener further down the list takes over when earlier Refs are empty.
    for (const Ref<AudioListener>& l : listeners())
        if (l) return l.get();
    return nullptr;
}

}  // namespace wy
