/*
 * Plays a clip once through the object's own audio source, doing nothing when that source is
 * missing or disabled.
 */
#include "game/core/Sounds.h"

#include "platform/audio/AudioSource.h"

namespace game::sounds {

void PlayOn(wy::GameObject& object, const char* clip, float volumeScale) {
    if (auto* source = object.GetComponent<wy::AudioSource>(); source && source->enabled())
        source->PlayOneShot(clip, volumeScale);
}

}  // namespace game::sounds
