/*
 * Times the two costs of sound: mixing one buffer from a growing number of sources, and
 * synthesizing the clips themselves. Clips and sources are built before the timed loop in the
 * first, whereas building them is the work measured in the second.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/MixState.h"
#include "platform/audio/SynthesizedClips.h"

namespace {

// One callback's worth of a busy moment: the hum, a loose brick per source and a pickup each.
void BM_AudioMixBuffer(benchmark::State& state) {
    auto hum = std::make_shared<const wy::AudioClip>(wy::SynthesizedClips::Make("engine_hum"));
    auto brick = std::make_shared<const wy::AudioClip>(wy::SynthesizedClips::Make("brick_loose"));
    wy::MixState mix;
    for (int i = 0; i < int(state.range(0)); ++i) {
        wy::MixSource& s = mix.sources.emplace_back();
        s.id = uint64_t(i + 1);
        // The first source hums and the rest are bricks: with 16 sources, 15 bricks, at pitches
        // rising to 0.95.
        s.clip = i == 0 ? hum : brick;
        s.loop = true;
        s.playing = true;
        s.playCount = 1;
        s.pitch = 0.8f + 0.01f * float(i);
        s.gainLeft = s.gainRight = 0.1f;
    }
    wy::AudioMixer mixer;
    // Two floats for each of the 512 frames, left and right.
    std::vector<float> out(2 * 512);
    for (auto _ : state) {
        mixer.Mix(mix, out.data(), 512, 48000);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_AudioMixBuffer)->Arg(1)->Arg(16)->Arg(64);

void BM_AudioSynthesizeClips(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& name : wy::SynthesizedClips::Names())
            benchmark::DoNotOptimize(wy::SynthesizedClips::Make(name).samples.data());
}
BENCHMARK(BM_AudioSynthesizeClips)->Unit(benchmark::kMillisecond);

}  // namespace
