#pragma once
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/audio/MixState.h"

namespace wy {

class Scene;

// The sound card: an SDL audio callback mixing what the scene's sources play. Without a device the
// game runs silent; every call stays safe.
class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // True when a device plays; false (said once in the log) when there is none.
    bool Open();
    void Close();
    // Once per frame on the main thread, after Scene::RunFrame: hands the sources' state to the mixer.
    void Sync(Scene& scene);

    bool isOpen() const { return device_ != 0; }
    int sampleRate() const { return sampleRate_; }      // 0 while closed
    int bufferFrames() const { return bufferFrames_; }  // per callback
    // Frames the callback has mixed since Open: proof that sound is flowing.
    uint64_t framesMixed() const;

    // What the main thread and the audio callback share; defined beside the callback.
    struct Shared;

private:
    void KeepAlive(const std::shared_ptr<const AudioClip>& clip);

    std::unique_ptr<Shared> shared_;
    MixState building_;
    // Every clip handed to the callback, so the audio thread never frees one.
    std::vector<std::shared_ptr<const AudioClip>> keepAlive_;
    std::unordered_set<const AudioClip*> kept_;
    uint32_t device_ = 0;
    int sampleRate_ = 0;
    int bufferFrames_ = 0;
    bool saidSilent_ = false;
};

}  // namespace wy
