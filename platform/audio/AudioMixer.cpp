/*
 * Renders a snapshot of playing sounds into a stereo buffer. Mix zeroes the buffer, lets Apply
 * match the snapshot against a fixed set of voices by source and one-shot id, then has Render add
 * each audible voice and soft-clips the sum. Voices persist between calls and hold their own read
 * position, so a repeated snapshot simply plays on. A voice that is cut turns into a Release
 * voice, which no snapshot entry can match, and fades out, beside its replacement if a slot is
 * free.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"

namespace wy {
namespace {

// Asks for at least one whole frame, as Render wraps positions by the frame count and reads frame
// 0.
bool HasSamples(const std::shared_ptr<const AudioClip>& clip) {
    return clip && clip->sampleRate > 0 && clip->channels > 0 &&
           size_t(clip->channels) <= clip->samples.size();
}

size_t FramesOf(const AudioClip& clip) {
    return clip.samples.size() / size_t(clip.channels);
}

double StartPosition(const AudioClip& clip, float time) {
    double position = std::max(0.0, double(time) * clip.sampleRate);
    return std::isfinite(position) ? position : 0.0;
}

float SoftClip(float x) {
    constexpr float knee = AudioMixer::kClipKnee;
    float magnitude = std::fabs(x);
    if (!(magnitude > knee)) return std::isnan(x) ? 0.f : x;
    float bent = knee + (1.f - knee) * std::tanh((magnitude - knee) / (1.f - knee));
    return std::copysign(bent, x);
}

}  // namespace

void AudioMixer::Reset() {
    for (Voice& v : voices_) v = Voice{};
}

int AudioMixer::activeVoices() const {
    return int(std::count_if(voices_.begin(), voices_.end(),
                             [](const Voice& v) { return v.kind != Kind::Free && !v.ended && !v.paused; }));
}

AudioMixer::Voice* AudioMixer::FindVoice(Kind kind, uint64_t sourceId, uint64_t oneShotId) {
    for (Voice& v : voices_)
        if (v.kind == kind && v.sourceId == sourceId && v.oneShotId == oneShotId) return &v;
    return nullptr;
}

// Null when all voices belong to current sounds; Apply then skips the new sound and tries again on
// the next mix, as it still has no voice.
AudioMixer::Voice* AudioMixer::Allocate() {
    for (Voice& v : voices_)
        if (v.kind == Kind::Free) return &v;
    // Full: a fading voice is the least missed.
    for (Voice& v : voices_)
        if (v.kind == Kind::Release) return &v;
    return nullptr;
}

void AudioMixer::Start(Voice& voice, Kind kind, uint64_t sourceId,
                       const std::shared_ptr<const AudioClip>& clip, float time) {
    voice.kind = kind;
    voice.sourceId = sourceId;
    voice.oneShotId = 0;
    voice.clip = clip;
    voice.position = StartPosition(*clip, time);
    voice.fade = 1.f;
    voice.ended = false;
    voice.seen = true;
}

// An ended or paused voice is freed at once, as there is nothing to fade; one already fading is
// left to finish.
void AudioMixer::Release(Voice& voice) {
    if (voice.ended || voice.paused || voice.kind == Kind::Release) {
        if (voice.kind != Kind::Release) voice = Voice{};
        return;
    }
    voice.kind = Kind::Release;
    voice.sourceId = 0;
    voice.oneShotId = 0;
}

void AudioMixer::Apply(const MixState& state) {
    for (Voice& v : voices_) v.seen = false;
    auto setSound = [](Voice& v, float left, float right, float pitch, bool paused) {
        v.targetLeft = left;
        v.targetRight = right;
        // A negative, endless or missing pitch would read outside the clip.
        v.pitch = pitch > 0.f ? std::min(pitch, kMaxPitch) : 0.f;
        v.paused = paused;
        v.seen = true;
    };
    for (const MixSource& s : state.sources) {
        Voice* v = FindVoice(Kind::Clip, s.id, 0);
        if (v && (!s.playing || v->clip != s.clip || v->playCount != s.playCount)) {
            Release(*v);
            v = nullptr;
        }
        if (!s.playing || !HasSamples(s.clip)) continue;
        bool fresh = !v;
        if (fresh) {
            v = Allocate();
            if (!v) continue;
            *v = Voice{};
            Start(*v, Kind::Clip, s.id, s.clip, s.time);
            v->playCount = s.playCount;
            v->seekCount = s.seekCount;
        } else if (v->seekCount != s.seekCount) {
            v->position = StartPosition(*s.clip, s.time);
            v->seekCount = s.seekCount;
            // A voice that ran out stays in its slot while the source still counts as playing, so
            // a seek can revive it here.
            v->ended = false;
        }
        v->loop = s.loop;
        setSound(*v, s.gainLeft, s.gainRight, s.pitch, s.paused);
        // A new voice starts at its target gain, since ramping up from 0 would soften the attack.
        if (fresh) v->gainLeft = v->targetLeft, v->gainRight = v->targetRight;
    }
    for (const MixOneShot& o : state.oneShots) {
        Voice* v = FindVoice(Kind::OneShot, o.sourceId, o.id);
        bool fresh = !v;
        if (fresh) {
            if (!HasSamples(o.clip) || !(v = Allocate())) continue;
            *v = Voice{};
            Start(*v, Kind::OneShot, o.sourceId, o.clip, o.time);
            // Set after Start, which zeroes it; otherwise FindVoice would miss the voice and the
            // next mix would start the one-shot again.
            v->oneShotId = o.id;
        }
        setSound(*v, o.gainLeft, o.gainRight, o.pitch, o.paused);
        if (fresh) v->gainLeft = v->targetLeft, v->gainRight = v->targetRight;
    }
    // A voice not marked seen has left the state: its source is gone or its one-shot is over.
    for (Voice& v : voices_)
        if ((v.kind == Kind::Clip || v.kind == Kind::OneShot) && !v.seen) Release(v);
}

void AudioMixer::Render(Voice& v, float* out, int frames, int sampleRate) {
    const AudioClip& clip = *v.clip;
    const size_t length = FramesOf(clip);
    const int channels = clip.channels;
    const float* samples = clip.samples.data();
    // Clip frames per output frame: pitch 2 with a 44100 Hz clip on a 48000 Hz output gives
    // 1.8375.
    const double step = double(v.pitch) * clip.sampleRate / sampleRate;
    const float fadeStep = 1.f / std::max(1.f, kReleaseSeconds * float(sampleRate));
    const float rampLeft = (v.targetLeft - v.gainLeft) / float(frames);
    const float rampRight = (v.targetRight - v.gainRight) / float(frames);
    const bool releasing = v.kind == Kind::Release;
    float left = v.gainLeft, right = v.gainRight;
    for (int i = 0; i < frames; ++i) {
        if (v.position >= double(length)) {
            if (!v.loop) {
                v.ended = true;
                break;
            }
            // Keeps the overshoot so loops stay in time: position 101.5 in a 100-frame clip
            // becomes 1.5.
            v.position = std::fmod(v.position, double(length));
        }
        size_t index = size_t(v.position);
        // At position 10.25 the output is three quarters of frame 10 and one quarter of frame 11.
        float frac = float(v.position - double(index));
        size_t next = index + 1;
        // Past the end a loop reads its start again and a one-off reads silence.
        bool hasNext = next < length || v.loop;
        if (next >= length) next = 0;
        const float* a = samples + index * size_t(channels);
        const float* b = samples + next * size_t(channels);
        float l0 = a[0], r0 = channels > 1 ? a[1] : a[0];
        float l1 = hasNext ? b[0] : 0.f, r1 = hasNext ? (channels > 1 ? b[1] : b[0]) : 0.f;
        left += rampLeft;
        right += rampRight;
        out[2 * i] += (l0 + (l1 - l0) * frac) * left * v.fade;
        out[2 * i + 1] += (r0 + (r1 - r0) * frac) * right * v.fade;
        v.position += step;
        if (releasing) {
            v.fade -= fadeStep;
            if (v.fade <= 0.f) {
                v.ended = true;
                break;
            }
        }
    }
    // Lands exactly on the targets, whatever rounding or an early break left.
    v.gainLeft = v.targetLeft;
    v.gainRight = v.targetRight;
}

void AudioMixer::Mix(const MixState& state, float* out, int frames, int sampleRate) {
    if (frames <= 0) return;
    // Comes before the rate check so that a bad rate yields silence rather than stale buffer
    // contents.
    std::fill(out, out + 2 * size_t(frames), 0.f);
    if (sampleRate <= 0) return;
    Apply(state);
    for (Voice& v : voices_) {
        if (v.kind == Kind::Free || v.ended || v.paused) continue;
        Render(v, out, frames, sampleRate);
        // The device keeps every clip it handed over alive, so freeing a voice never frees memory here.
        if (v.kind == Kind::Release && v.ended) v = Voice{};
    }
    for (int i = 0; i < 2 * frames; ++i) out[i] = SoftClip(out[i]);
}

}  // namespace wy
