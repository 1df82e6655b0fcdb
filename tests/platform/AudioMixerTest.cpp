/*
 * Feeds the mixer hand-built MixState snapshots and reads the interleaved stereo it writes, then
 * checks the snapshots that a real scene produces. A MixState says what should be sounding now;
 * the AudioMixer keeps the read positions and fades between calls, so a test's sequence of Mix
 * calls on one mixer matters. Changes in playing, playCount and seekCount are what make it stop,
 * restart or jump. Clips have known sample values at one clip frame per output frame, so an output
 * value reveals which position was read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MixState.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace wy {
namespace {

constexpr int kRate = 1000;  // one clip frame per output frame at pitch 1
// The length of a stop's fade in whole frames, plus one. Frames from this index on hold nothing of
// the old sound.
constexpr int kReleaseFrames = int(AudioMixer::kReleaseSeconds * kRate) + 1;

std::shared_ptr<const AudioClip> MonoClip(std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "test";
    clip->sampleRate = kRate;
    clip->samples = std::move(samples);
    // Measured on the clip's own samples, because the parameter has already been moved from. The
    // clip must be complete here, as callers get it as const.
    clip->length = float(clip->samples.size()) / kRate;
    return clip;
}

// 100 frames rising from 0 by 0.005, so any read position shows as its value.
std::shared_ptr<const AudioClip> Ramp() {
    // The peak is 0.495 at frame 99, low enough to pass through the mixer's limiting unchanged.
    std::vector<float> s(100);
    for (int i = 0; i < 100; ++i) s[size_t(i)] = 0.005f * float(i);
    return MonoClip(std::move(s));
}

// Gains, pitch and time stay at their defaults. The id must differ between sources in one state.
MixSource Playing(uint64_t id, std::shared_ptr<const AudioClip> clip) {
    MixSource s;
    s.id = id;
    s.clip = std::move(clip);
    s.playing = true;
    s.playCount = 1;
    return s;
}

// The left channel of `frames` frames of `state`.
std::vector<float> Left(AudioMixer& mixer, const MixState& state, int frames) {
    // Mix writes left and right in turn, so frame i is at 2 * i and its right ear one further.
    std::vector<float> out(2 * size_t(frames));
    mixer.Mix(state, out.data(), frames, kRate);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) left[size_t(i)] = out[2 * size_t(i)];
    return left;
}

// Looks for an exact zero and returns -1 if there is none. The search starts at 1 by default
// because the ramp's own first sample is 0; pass 0 when silence should begin at once.
int FirstSilentFrame(const std::vector<float>& left, int from = 1) {
    for (size_t i = size_t(from); i < left.size(); ++i)
        if (left[i] == 0.f) return int(i);
    return -1;
}

TEST(AudioMixerTest, PitchReadsFasterAndEndsSooner) {
    const struct {
        // Frame k reads position k * pitch, so 100 clip frames last 100 / pitch output frames,
        // rounded up: at 1.5 that is 66.7, silent from 67.
        float pitch;
        int silentFrom;
    } cases[] = {{1.f, 100}, {2.f, 50}, {1.5f, 67}, {0.5f, 200}};
    for (auto c : cases) {
        AudioMixer mixer;
        MixState state;
        state.sources.push_back(Playing(1, Ramp()));
        state.sources[0].pitch = c.pitch;
        std::vector<float> left = Left(mixer, state, 300);
        // Stops short of the clip's last frames. Positions between two frames are interpolated: at
        // pitch 1.5, frame 7 reads 10.5 and gives 0.0525.
        for (int k = 0; k * c.pitch < 98.f; k += 7)
            EXPECT_NEAR(left[size_t(k)], 0.005f * c.pitch * float(k), 1e-5f)
                << "pitch " << c.pitch << " frame " << k;
        EXPECT_EQ(FirstSilentFrame(left), c.silentFrom) << "pitch " << c.pitch;
        // A voice that reaches its clip's end is given back without the state having to change.
        EXPECT_EQ(mixer.activeVoices(), 0);
    }
    // Pitches the game should never send still read inside the clip.
    for (float pitch : {-2.f, std::nanf(""), INFINITY}) {
        AudioMixer mixer;
        MixState state;
        state.sources.push_back(Playing(1, Ramp()));
        state.sources[0].pitch = pitch;
        state.sources[0].loop = true;
        // The condition is written so that a NaN sample fails it too, as every comparison with NaN
        // is false. Looping keeps the clip sounding for the full 300 frames.
        for (float v : Left(mixer, state, 300)) ASSERT_TRUE(v >= 0.f && v <= 0.5f) << "pitch " << pitch;
    }
}

TEST(AudioMixerTest, LoopWrapsAcrossMixesAndAPausedLoopHoldsItsPlace) {
    AudioMixer mixer;
    MixState state;
    state.sources.push_back(Playing(1, Ramp()));
    state.sources[0].loop = true;
    std::vector<float> first = Left(mixer, state, 130);
    // Frame 120 has wrapped once and reads frame 20 of the clip.
    EXPECT_NEAR(first[120], 0.005f * 20.f, 1e-5f);
    EXPECT_NEAR(first[99], 0.495f, 1e-5f);  // the last frame, before the wrap

    state.sources[0].paused = true;
    // A pause silences the very first frame, and the 40 frames mixed meanwhile must not move the
    // read position.
    EXPECT_EQ(FirstSilentFrame(Left(mixer, state, 40), 0), 0);
    state.sources[0].paused = false;
    std::vector<float> resumed = Left(mixer, state, 100);
    EXPECT_NEAR(resumed[0], 0.005f * 30.f, 1e-5f);  // picks up at frame 130 of the loop
    // Starts at 30 and goes on for 75 frames, so it wraps at 100 and reads frame 5.
    EXPECT_NEAR(resumed[75], 0.005f * 5.f, 1e-5f);
    EXPECT_EQ(mixer.activeVoices(), 1);
}

TEST(AudioMixerTest, VolumesScaleEachEarAndOneShotsAddOnTopUntilTheyEnd) {
    AudioMixer mixer;
    MixState state;
    state.sources.push_back(Playing(1, MonoClip(std::vector<float>(500, 0.2f))));
    state.sources[0].gainLeft = 0.5f;
    state.sources[0].gainRight = 0.25f;
    // The first shot lasts 20 frames and the second 40. Frame 5 therefore has both, frame 30 only
    // the second and frame 50 neither.
    for (uint64_t id : {1u, 2u}) {
        MixOneShot shot;
        shot.sourceId = 1;
        shot.id = id;
        shot.clip = MonoClip(std::vector<float>(size_t(20 * id), 0.3f));
        state.oneShots.push_back(shot);
    }
    std::vector<float> out(2 * 60);
    mixer.Mix(state, out.data(), 60, kRate);
    // The source's 0.2 is scaled to 0.1 on the left and 0.05 on the right; each shot adds 0.3 to
    // both ears.
    EXPECT_NEAR(out[2 * 5], 0.1f + 0.6f, 1e-5f);  // both one-shots at full gain
    EXPECT_NEAR(out[2 * 5 + 1], 0.05f + 0.6f, 1e-5f);
    EXPECT_NEAR(out[2 * 30], 0.1f + 0.3f, 1e-5f);  // the shorter one ended
    EXPECT_NEAR(out[2 * 50], 0.1f, 1e-5f);

    // The game still lists them for a frame: an ended one-shot does not start again.
    mixer.Mix(state, out.data(), 60, kRate);
    EXPECT_NEAR(out[0], 0.1f, 1e-5f);
    EXPECT_NEAR(out[2 * 59 + 1], 0.05f, 1e-5f);
}

TEST(AudioMixerTest, AStoppedSourceIsSilentAndAStopFadesInsteadOfClicking) {
    AudioMixer mixer;
    MixState state;
    state.sources.push_back(Playing(1, MonoClip(std::vector<float>(500, 0.5f))));
    state.sources[0].playing = false;
    // A source that never played takes no voice and has no fade to finish.
    EXPECT_EQ(FirstSilentFrame(Left(mixer, state, 50), 0), 0);
    EXPECT_EQ(mixer.activeVoices(), 0);

    state.sources[0].playing = true;
    EXPECT_FLOAT_EQ(Left(mixer, state, 50)[49], 0.5f);
    state.sources[0].playing = false;
    // The stop is seen at the start of this mix, and the voice goes on sounding while it fades
    // from 0.5. The voice count reaches 0 only once the fade is done.
    std::vector<float> stopping = Left(mixer, state, 50);
    EXPECT_LT(stopping[1], 0.5f);
    for (size_t i = 1; i < stopping.size(); ++i) EXPECT_LE(stopping[i], stopping[i - 1]);
    // Silence starts exactly when the release time is over, so the fade may neither break off
    // early nor leave a tail.
    EXPECT_EQ(FirstSilentFrame(stopping, 0), kReleaseFrames - 1);
    EXPECT_EQ(mixer.activeVoices(), 0);

    state.sources.clear();  // a source that left the scene goes quiet the same way
    EXPECT_EQ(FirstSilentFrame(Left(mixer, state, 10), 0), 0);
}

TEST(AudioMixerTest, APlayCountChangeRestartsAndASeekMovesButTheSameStateContinues) {
    AudioMixer mixer;
    MixState state;
    state.sources.push_back(Playing(1, Ramp()));
    Left(mixer, state, 60);
    EXPECT_NEAR(Left(mixer, state, 10)[0], 0.005f * 60.f, 1e-5f);  // mixed again, the same state goes on

    state.sources[0].playCount = 2;  // Play again: the game's time is back at 0
    state.sources[0].time = 0.f;
    std::vector<float> restarted = Left(mixer, state, 30);
    // The new read begins at the ramp's 0, so what is heard in this frame is the old one, last at
    // position 70 (0.35). Over half of that must remain.
    EXPECT_GT(restarted[0], 0.005f * 70.f * 0.5f);  // the old read still fading out
    for (int k = kReleaseFrames; k < 30; ++k) EXPECT_NEAR(restarted[size_t(k)], 0.005f * float(k), 1e-5f);

    state.sources[0].seekCount = 1;  // SetTime(0.8)
    // 0.08 s at 1000 frames a second is frame 80. The jump is heard in the first frame, with no
    // second voice left fading. The time alone doesn't move the read; the changed seekCount does.
    state.sources[0].time = 0.08f;
    EXPECT_NEAR(Left(mixer, state, 5)[0], 0.005f * 80.f, 1e-5f);
    EXPECT_EQ(mixer.activeVoices(), 1);
}

TEST(AudioMixerTest, ManyLoudSourcesShareTheVoicesAndStayWithinFullScale) {
    AudioMixer mixer;
    MixState state;
    auto loud = MonoClip(std::vector<float>(200, 0.9f));
    for (uint64_t id = 1; id <= 100; ++id) state.sources.push_back(Playing(id, loud));
    std::vector<float> out(2 * 50);
    mixer.Mix(state, out.data(), 50, kRate);
    // A hundred sources ask for a voice and the mixer stops at its limit. Their sum is far above
    // 1, so the checks below show it held just under full scale and not cut to something quieter.
    EXPECT_EQ(mixer.activeVoices(), AudioMixer::kMaxVoices);
    for (float v : out) {
        EXPECT_LE(v, 1.f);
        EXPECT_GT(v, 0.99f);
    }
    state.sources.resize(1);
    state.sources[0].gainLeft = state.sources[0].gainRight = 0.5f;
    // The sources dropped from the state fade out during the first mix; the second overwrites the
    // buffer with source 1 alone, 0.9 * 0.5 = 0.45. Its 200 frames are long enough for the three
    // mixes.
    for (int i = 0; i < 2; ++i) mixer.Mix(state, out.data(), 50, kRate);
    EXPECT_FLOAT_EQ(out[0], 0.45f);  // below the knee the mix is untouched
}

// The state a scene hands over: what plays, restarts, one-shots, and the listener's ears.
class MixStateTest : public ::testing::Test {
protected:
    // Registers the clip before a source names it, and turns playOnAwake off so that each test
    // decides when playing starts.
    void SetUp() override {
        AudioClips::Clear();
        AudioClip hum;
        hum.name = "hum";
        hum.sampleRate = kRate;
        hum.samples.assign(500, 0.1f);
        ASSERT_TRUE(AudioClips::Register(hum));
        listener = scene.CreateObject("Camera")->AddComponent<AudioListener>();
        GameObject* truck = scene.CreateObject("Truck");
        source = truck->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->clip = "hum";
    }
    // The listener's volume is static, so a test that lowers it would otherwise quieten the ones
    // after it.
    void TearDown() override {
        AudioClips::Clear();
        AudioListener::volume = 1.f;
    }
    // Takes a fresh snapshot on each call without advancing the scene, so it shows the sources as
    // they are at that moment.
    MixState Captured() {
        MixState state;
        state.Capture(scene);
        return state;
    }

    Scene scene;
    AudioListener* listener = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(MixStateTest, CarriesPlaybackRestartsAndOneShots) {
    // A source that isn't playing is still listed, with playing false.
    EXPECT_FALSE(Captured().sources.at(0).playing);
    source->pitch = 1.25f;
    source->loop = true;
    source->Play();
    source->PlayOneShot("hum", 0.5f);
    source->PlayOneShot("missing");
    MixState state = Captured();
    ASSERT_EQ(state.sources.size(), 1u);
    const MixSource& s = state.sources[0];
    EXPECT_TRUE(s.playing && s.loop && !s.paused);
    EXPECT_EQ(s.clip, AudioClips::Find("hum"));
    EXPECT_EQ(s.pitch, 1.25f);
    EXPECT_EQ(s.playCount, 1u);
    ASSERT_EQ(state.oneShots.size(), 2u);
    EXPECT_EQ(state.oneShots[0].gainLeft, 0.5f);
    EXPECT_NE(state.oneShots[0].id, state.oneShots[1].id);
    // A one-shot whose clip isn't registered is handed over with a null clip, so code reading the
    // state must allow for one.
    EXPECT_EQ(state.oneShots[1].clip, nullptr);

    // Two frames are 0.125 s, shorter than the 0.5 s hum, so the first one-shot is still there to
    // be paused.
    scene.RunFrame(1.f / 16.f);
    scene.RunFrame(1.f / 16.f);
    source->Pause();
    source->SetTime(0.2f);
    state = Captured();
    EXPECT_TRUE(state.sources[0].playing && state.sources[0].paused);
    // Pausing the source holds its one-shots as well.
    EXPECT_TRUE(state.oneShots[0].paused);
    EXPECT_FLOAT_EQ(state.sources[0].time, 0.2f);
    EXPECT_EQ(state.sources[0].seekCount, 1u);

    source->Play();
    // Play on a paused source counts as a new play, so the mixer sees a restart and not a resume.
    EXPECT_EQ(Captured().sources[0].playCount, 2u);
    source->gameObject()->SetActive(false);
    // Unlike a stopped source, one on an inactive object is left out of the state entirely.
    EXPECT_TRUE(Captured().sources.empty());
}

TEST_F(MixStateTest, SpatialSoundsFadeWithDistanceAndLeanToTheNearEar) {
    AudioListener::volume = 0.5f;
    const float near = AudioSpatial::kNearDistance;
    // The listener's volume of 0.5 scales each row. Beyond the near distance the gain is near /
    // distance, so twice as far gives 0.5 * 0.5 = 0.25, and the ear turned away is also multiplied
    // by kFarEar. A blend of 0.5 goes halfway from flat to that: the near ear gets 0.5 * (1 + 0.5
    // * (0.5 - 1)) = 0.375.
    const struct {
        float blend;
        Vec3 position;
        bool withListener;
        float left, right;
    } cases[] = {
        {0.f, {200, 0, 0}, true, 0.5f, 0.5f},                                 // flat ignores the listener
        {1.f, {0, 0, near / 2}, true, 0.5f, 0.5f},                            // near: full volume
        {1.f, {0, 0, 2 * near}, true, 0.25f, 0.25f},                          // twice as far: half
        {1.f, {2 * near, 0, 0}, true, 0.25f * AudioSpatial::kFarEar, 0.25f},  // to the right
        {0.5f, {-2 * near, 0, 0}, true, 0.375f, 0.5f * (1.f + 0.5f * (0.5f * AudioSpatial::kFarEar - 1.f))},
        {1.f, {0, 0, 2 * near}, false, 0.5f, 0.5f},  // no listener: flat
    };
    for (auto c : cases) {
        source->spatialBlend = c.blend;
        source->transform()->SetPosition(c.position);
        // A disabled listener counts as none, and the sound falls back to flat.
        listener->SetEnabled(c.withListener);
        MixSource s = Captured().sources.at(0);
        EXPECT_NEAR(s.gainLeft, c.left, 1e-5f) << "blend " << c.blend << " at x " << c.position.x;
        EXPECT_NEAR(s.gainRight, c.right, 1e-5f) << "blend " << c.blend << " at x " << c.position.x;
    }
}

TEST_F(MixStateTest, ASceneSourceIsHeardThroughTheMixer) {
    AudioMixer mixer;
    source->Play();
    EXPECT_NEAR(Left(mixer, Captured(), 10)[5], 0.1f, 1e-6f);
    source->Stop();
    // Each capture is a new state, so the fade after Stop depends on what the mixer kept from the
    // previous call. By this frame the fade is over.
    EXPECT_EQ(Left(mixer, Captured(), 10)[kReleaseFrames], 0.f);
}

}  // namespace
}  // namespace wy
