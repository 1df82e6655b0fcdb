#include "platform/audio/AudioDevice.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

namespace wy {

struct AudioDevice::Shared {
    std::mutex mutex;
    MixState pending;  // the latest Sync, under the mutex
    bool fresh = false;
    MixState active;  // the audio thread's own
    AudioMixer mixer;
    int sampleRate = 0;
    std::atomic<uint64_t> framesMixed{0};
};

namespace {

constexpr int kWantedRate = 48000;
constexpr int kWantedFrames = 512;  // about 11 ms: short enough to feel instant

void Callback(void* user, Uint8* stream, int bytes) {
    auto& shared = *static_cast<AudioDevice::Shared*>(user);
    // Never wait for the main thread: a busy lock means mixing the last state once more.
    if (shared.mutex.try_lock()) {
        if (shared.fresh) {
            std::swap(shared.active, shared.pending);
            shared.fresh = false;
        }
        shared.mutex.unlock();
    }
    int frames = bytes / int(2 * sizeof(float));
    shared.mixer.Mix(shared.active, reinterpret_cast<float*>(stream), frames, shared.sampleRate);
    shared.framesMixed.fetch_add(uint64_t(frames), std::memory_order_relaxed);
}

}  // namespace

AudioDevice::AudioDevice() : shared_(std::make_unique<Shared>()) {}

AudioDevice::~AudioDevice() {
    Close();
}

bool AudioDevice::Open() {
    if (isOpen()) return true;
    auto silent = [this](const std::string& why) {
        if (!saidSilent_) Log::Debug("audio: no audio device (" + why + "), the game runs silent");
        saidSilent_ = true;
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent(SDL_GetError());
    SDL_AudioSpec want{};
    want.freq = kWantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kWantedFrames;
    want.callback = Callback;
    want.userdata = shared_.get();
    SDL_AudioSpec have{};
    // Format and channels stay as the mixer writes them; SDL converts if the hardware differs.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return silent(why);
    }
    device_ = id;
    sampleRate_ = have.freq;
    bufferFrames_ = have.samples;
    shared_->sampleRate = have.freq;
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Debug("audio: " + std::string(driver ? driver : "unknown") + " device at " +
               std::to_string(have.freq) + " Hz, " + std::to_string(have.samples) + " frames a buffer");
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void AudioDevice::Close() {
    if (!isOpen()) return;
    SDL_CloseAudioDevice(device_);  // returns once the callback has stopped for good
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
    sampleRate_ = 0;
    bufferFrames_ = 0;
    shared_->mixer.Reset();
    shared_->active.Clear();
    shared_->pending.Clear();
    shared_->fresh = false;
    shared_->framesMixed = 0;
    building_.Clear();
    keepAlive_.clear();
    kept_.clear();
}

uint64_t AudioDevice::framesMixed() const {
    return shared_->framesMixed.load(std::memory_order_relaxed);
}

void AudioDevice::KeepAlive(const std::shared_ptr<const AudioClip>& clip) {
    if (clip && kept_.insert(clip.get()).second) keepAlive_.push_back(clip);
}

void AudioDevice::Sync(Scene& scene) {
    if (!isOpen()) return;
    building_.Capture(scene);
    for (const MixSource& s : building_.sources) KeepAlive(s.clip);
    for (const MixOneShot& o : building_.oneShots) KeepAlive(o.clip);
    {
        std::lock_guard lock(shared_->mutex);
        std::swap(building_, shared_->pending);
        shared_->fresh = true;
    }
    // What came back is a state the callback no longer reads; the next Capture refills it here.
}

}  // namespace wy
