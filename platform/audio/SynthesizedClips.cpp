#include "platform/audio/SynthesizedClips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/core/Log.h"

namespace wy {
namespace {

constexpr float kTau = 2.f * std::numbers::pi_v<float>;
constexpr float kRate = float(SynthesizedClips::kSampleRate);

// Its own seeded stream: drawing from the game's one would change its replays with the audio.
class Noise {
public:
    explicit Noise(uint64_t seed) : state_(seed) {}
    float Next() {  // [-1, 1]
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return float(double(z >> 11) / double(1ull << 52)) - 1.f;
    }

private:
    uint64_t state_;
};

std::vector<float> Silence(float seconds) {
    return std::vector<float>(size_t(std::lround(seconds * kRate)), 0.f);
}

void Normalize(std::vector<float>& s, float peak) {
    float top = 0.f;
    for (float v : s) top = std::max(top, std::fabs(v));
    if (top > 0.f)
        for (float& v : s) v *= peak / top;
}

// Ramps the ends to zero so a one-off starts and stops without a click.
void SoftEnds(std::vector<float>& s, float inSeconds, float outSeconds) {
    size_t in = std::min(s.size(), size_t(inSeconds * kRate));
    size_t out = std::min(s.size(), size_t(outSeconds * kRate));
    for (size_t i = 0; i < in; ++i) s[i] *= float(i) / float(in);
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= float(i) / float(out);
}

// Every partial completes whole cycles in the clip, so the loop joins without a seam.
std::vector<float> EngineHum() {
    constexpr float seconds = 1.5f;
    constexpr float base = 60.f;  // 90 cycles; harmonics up to ~600 Hz so phone speakers carry it
    std::vector<float> s = Silence(seconds);
    Noise noise(0x4855u);
    struct Partial {
        float frequency, amplitude, phase;
    };
    std::vector<Partial> partials;
    for (int k = 1; k <= 10; ++k) {
        float amplitude = (k % 2 ? 1.f : 0.55f) / std::pow(float(k), 0.7f);  // odd firing harmonics lead
        partials.push_back({base * float(k), amplitude, noise.Next() * kTau});
    }
    // A rough bed of partials on the loop's own grid reads as rumble, not a pure tone.
    for (int i = 0; i < 40; ++i) {
        int cycles = 90 + int((noise.Next() * 0.5f + 0.5f) * 500.f);
        partials.push_back({float(cycles) / seconds, 0.05f, noise.Next() * kTau});
    }
    constexpr float throb = 10.f;  // 15 cycles: the cylinders' beat
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kRate;
        float v = 0.f;
        for (const Partial& p : partials) v += p.amplitude * std::sin(kTau * p.frequency * t + p.phase);
        s[i] = v * (1.f + 0.2f * std::sin(kTau * throb * t));
    }
    Normalize(s, 0.6f);
    return s;
}

// The hum with a reversing beeper over it: two beeps a loop, each faded in and out, so the loop still
// joins without a seam.
std::vector<float> EngineReverse() {
    std::vector<float> s = EngineHum();
    const float starts[] = {0.1f, 0.85f};
    constexpr float beepSeconds = 0.4f, fade = 0.01f, pitch = 1200.f;
    for (float start : starts) {
        const size_t from = size_t(start * kRate);
        const size_t count = size_t(beepSeconds * kRate);
        for (size_t i = 0; i < count && from + i < s.size(); ++i) {
            const float t = float(i) / kRate;
            const float edge = std::min({1.f, t / fade, (beepSeconds - t) / fade});
            s[from + i] = 0.45f * s[from + i] + 0.55f * edge * std::sin(kTau * pitch * t);
        }
    }
    Normalize(s, 0.6f);
    return s;
}

std::vector<float> Pickup() {
    std::vector<float> s = Silence(0.15f);
    float phase = 0.f;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kRate;
        float frequency = 1000.f * std::pow(2.f, t / 0.15f);  // one octave up over the blip
        phase += kTau * frequency / kRate;
        s[i] = (std::sin(phase) + 0.3f * std::sin(2.f * phase)) * std::exp(-t / 0.045f);
    }
    SoftEnds(s, 0.003f, 0.005f);
    Normalize(s, 0.8f);
    return s;
}

std::vector<float> BrickLoose() {
    std::vector<float> s = Silence(0.35f);
    Noise noise(0x42524Bu);
    const float smoothing = 1.f - std::exp(-kTau * 1500.f / kRate);
    const size_t grain = size_t(0.008f * kRate);
    float filtered = 0.f, grainLevel = 1.f, thudPhase = 0.f;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kRate;
        if (i % grain == 0) grainLevel = 0.3f + 0.7f * (noise.Next() * 0.5f + 0.5f);  // crunch: uneven bits
        filtered += smoothing * (noise.Next() - filtered);
        float thudFrequency = 50.f + 40.f * std::exp(-t / 0.05f);
        thudPhase += kTau * thudFrequency / kRate;
        float crunch = 1.6f * filtered * grainLevel * std::exp(-t / 0.09f);
        float thud = 0.8f * std::sin(thudPhase) * std::exp(-t / 0.06f);
        s[i] = crunch + thud;
    }
    SoftEnds(s, 0.002f, 0.01f);
    Normalize(s, 0.8f);
    return s;
}

std::vector<float> SiteComplete() {
    std::vector<float> s = Silence(0.9f);
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};  // a rising major arpeggio
    for (int n = 0; n < 4; ++n) {
        size_t start = size_t(0.09f * float(n) * kRate);
        for (size_t i = start; i < s.size(); ++i) {
            float t = float(i - start) / kRate;
            float f = notes[n];
            float bell = std::sin(kTau * f * t) + 0.4f * std::sin(kTau * 2.f * f * t) +
                         0.2f * std::sin(kTau * 2.76f * f * t) * std::exp(-t / 0.05f);
            float attack = std::min(1.f, t / 0.004f);
            s[i] += bell * attack * std::exp(-t / 0.25f);
        }
    }
    SoftEnds(s, 0.f, 0.02f);
    Normalize(s, 0.8f);
    return s;
}

// A longer fanfare than a site's: two rising arpeggios, the second an octave up, ending on a held chord.
std::vector<float> LevelComplete() {
    std::vector<float> s = Silence(1.6f);
    const float notes[] = {392.f, 523.25f, 659.25f, 783.99f, 1046.5f, 1318.5f};
    for (int n = 0; n < 6; ++n) {
        size_t start = size_t(0.11f * float(n) * kRate);
        float decay = n == 5 ? 0.6f : 0.22f;
        for (size_t i = start; i < s.size(); ++i) {
            float t = float(i - start) / kRate;
            float f = notes[n];
            float tone = std::sin(kTau * f * t) + 0.35f * std::sin(kTau * 2.f * f * t) +
                         0.15f * std::sin(kTau * 3.f * f * t);
            float attack = std::min(1.f, t / 0.006f);
            s[i] += tone * attack * std::exp(-t / decay);
        }
    }
    SoftEnds(s, 0.f, 0.05f);
    Normalize(s, 0.8f);
    return s;
}

}  // namespace

std::vector<std::string> SynthesizedClips::Names() {
    return {"engine_hum", "engine_reverse", "pickup", "brick_loose", "site_complete", "level_complete"};
}

AudioClip SynthesizedClips::Make(std::string_view name) {
    AudioClip clip;
    clip.name = std::string(name);
    clip.sampleRate = kSampleRate;
    clip.channels = 1;
    if (name == "engine_hum")
        clip.samples = EngineHum();
    else if (name == "engine_reverse")
        clip.samples = EngineReverse();
    else if (name == "pickup")
        clip.samples = Pickup();
    else if (name == "brick_loose")
        clip.samples = BrickLoose();
    else if (name == "site_complete")
        clip.samples = SiteComplete();
    else if (name == "level_complete")
        clip.samples = LevelComplete();
    else
        Log::Error("SynthesizedClips: no sound is made for \"" + std::string(name) + "\"");
    clip.length = float(clip.samples.size()) / kRate;
    return clip;
}

void RegisterSynthesizedClips() {
    for (const std::string& name : SynthesizedClips::Names())
        AudioClips::Register(SynthesizedClips::Make(name));
}

}  // namespace wy
