/*
 * Keeps one process-wide table of clips by name, behind a mutex that each access takes. Register
 * checks a clip and stores it as a const shared object, so a caller still holding the old one
 * keeps it intact after a replacement. SetLength goes through Register too, and playback asks for
 * lengths through PlaybackLength, which falls back to a default.
 */
#include "platform/audio/AudioClip.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/core/Log.h"

namespace wy {
namespace {

struct ClipTable {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
    std::set<std::string, std::less<>> defaulted;  // names already noted as having no length
};

ClipTable& Table() {
    static ClipTable table;
    return table;
}

}  // namespace

// Works out the length from the samples when there are any, overwriting what the caller set: 96000
// samples in 2 channels at 48000 Hz are 48000 frames, so 1 second.
bool AudioClips::Register(AudioClip clip) {
    std::string what = "AudioClips: clip \"" + clip.name + "\"";
    if (clip.name.empty()) {
        Log::Error("AudioClips: a clip needs a name");
        return false;
    }
    if (!clip.samples.empty()) {
        if (clip.sampleRate <= 0 || clip.channels <= 0 || clip.samples.size() % size_t(clip.channels) != 0) {
            Log::Error(what + " has " + std::to_string(clip.samples.size()) + " samples that do not fit " +
                       std::to_string(clip.channels) + " channel(s) at " + std::to_string(clip.sampleRate) +
                       " Hz");
            return false;
        }
        clip.length = float(double(clip.samples.size() / size_t(clip.channels)) / clip.sampleRate);
    }
    // Written as a negation so that a NaN length is refused too.
    if (!(clip.length > 0.f)) {
        Log::Error(what + " has no length");
        return false;
    }
    ClipTable& t = Table();
    std::lock_guard lock(t.mutex);
    // The key is copied first because the clip, name included, is moved into the table.
    std::string name = clip.name;
    t.clips[name] = std::make_shared<const AudioClip>(std::move(clip));
    return true;
}

bool AudioClips::SetLength(std::string_view name, float seconds) {
    AudioClip clip;
    if (auto existing = Find(name)) clip = *existing;
    clip.name = std::string(name);
    clip.length = seconds;
    // Register would otherwise recompute the length from the old samples and ignore `seconds`.
    clip.samples.clear();
    clip.sampleRate = 0;
    return Register(std::move(clip));
}

std::shared_ptr<const AudioClip> AudioClips::Find(std::string_view name) {
    ClipTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.clips.find(name);
    return it == t.clips.end() ? nullptr : it->second;
}

std::optional<float> AudioClips::Length(std::string_view name) {
    if (auto clip = Find(name)) return clip->length;
    return std::nullopt;
}

float AudioClips::PlaybackLength(std::string_view name) {
    if (auto length = Length(name)) return *length;
    ClipTable& t = Table();
    bool first = false;
    {
        // Length has already released the mutex by now; std::mutex is not recursive, so holding it
        // across both steps would deadlock.
        std::lock_guard lock(t.mutex);
        first = t.defaulted.emplace(name).second;
    }
    // Headless runs have no mixer to describe clips: a note, not an error.
    if (first)
        Log::Debug("AudioClips: clip \"" + std::string(name) + "\" has no length yet; it plays for " +
                   std::to_string(kDefaultLength) + " s");
    return kDefaultLength;
}

std::vector<std::string> AudioClips::Names() {
    ClipTable& t = Table();
    std::lock_guard lock(t.mutex);
    std::vector<std::string> names;
    for (auto& [name, clip] : t.clips) names.push_back(name);
    return names;
}

void AudioClips::Clear() {
    ClipTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.clips.clear();
    t.defaulted.clear();
}

}  // namespace wy
