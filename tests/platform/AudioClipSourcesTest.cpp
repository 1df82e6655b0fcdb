/*
 * Checks the two places clips come from, synthesis in code and WAV files on disk, and that both
 * end up in the AudioClips registry where sources look them up by name. The synthesized sounds are
 * measured on their raw samples for level, repeatability and clean loop joins. The WAV tests write
 * small files with WriteWav and read them back. The registry is shared by the whole process, so
 * the tests that fill it clear it before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SynthesizedClips.h"
#include "platform/audio/WavClips.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "support/TempDir.h"

namespace wy {
namespace {

// The largest distance from zero in either direction; 0 for an empty clip.
float Peak(const std::vector<float>& s) {
    float top = 0.f;
    for (float v : s) top = std::max(top, std::fabs(v));
    return top;
}

// The largest jump between neighbouring samples. Starting at index 1 makes it 0 for a clip of
// fewer than two samples, with no subtraction from an unsigned size.
float LargestStep(const std::vector<float>& s) {
    float step = 0.f;
    for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
    return step;
}

TEST(SynthesizedClipsTest, EachSoundIsMadeTheSameWayEveryTimeWithinFullScale) {
    const struct {
        const char* name;
        float minSeconds, maxSeconds;
        bool loops = false;
    } cases[] = {{"engine_hum", 1.f, 2.f, true}, {"engine_reverse", 1.f, 2.f, true},
                 {"pickup", 0.05f, 0.4f},        {"brick_loose", 0.1f, 0.6f},
                 {"site_complete", 0.3f, 1.5f},  {"level_complete", 1.f, 2.5f}};
    // Ties the table to the list of names: a sound added without a row here fails the test.
    ASSERT_EQ(SynthesizedClips::Names().size(), std::size(cases));
    for (auto c : cases) {
        AudioClip clip = SynthesizedClips::Make(c.name);
        EXPECT_EQ(clip.sampleRate, SynthesizedClips::kSampleRate) << c.name;
        EXPECT_GE(clip.length, c.minSeconds) << c.name;
        EXPECT_LE(clip.length, c.maxSeconds) << c.name;
        EXPECT_GT(Peak(clip.samples), 0.3f) << c.name;
        EXPECT_LE(Peak(clip.samples), 1.f) << c.name;
        // Compares the samples exactly, so a generator that drew on the clock or on unseeded
        // random numbers would fail.
        EXPECT_EQ(clip.samples, SynthesizedClips::Make(c.name).samples) << c.name;
        if (!c.loops) {
            // A one-off starts and stops at rest, so it never clicks.
            EXPECT_LT(std::fabs(clip.samples.front()), 0.01f) << c.name;
            EXPECT_LT(std::fabs(clip.samples.back()), 0.01f) << c.name;
        }
    }
    LogCapture log;
    // An unknown name gives an empty clip and a log entry naming it, so callers have to check for
    // empty samples.
    EXPECT_TRUE(SynthesizedClips::Make("kazoo").samples.empty());
    EXPECT_TRUE(log.Contains("\"kazoo\""));
}

TEST(SynthesizedClipsTest, TheEngineLoopsJoinWithoutASeam) {
    for (const char* name : {"engine_hum", "engine_reverse"}) {
        SCOPED_TRACE(name);
        std::vector<float> s = SynthesizedClips::Make(name).samples;
        // Around the join the wave moves no more than it does anywhere inside.
        float join = std::fabs(s.front() - s.back());
        EXPECT_LE(join, LargestStep(s));
        // The last three samples followed by the first three, as a loop plays them: across[2] is
        // the clip's end and across[3] its start.
        std::vector<float> across = {s[s.size() - 3], s[s.size() - 2], s.back(), s[0], s[1], s[2]};
        // A second difference measures how sharply the wave bends, which catches a kink that a
        // small step would hide. The two terms are centred on the last and the first sample.
        float curvature = std::fabs(across[1] - 2 * across[2] + across[3]) +
                          std::fabs(across[2] - 2 * across[3] + across[4]);
        float insideCurvature = 0.f;
        for (size_t i = 1; i + 1 < s.size(); ++i)
            insideCurvature = std::max(insideCurvature, std::fabs(s[i - 1] - 2 * s[i] + s[i + 1]));
        // The left side adds two bends, so the limit is twice the sharpest single bend inside the
        // clip.
        EXPECT_LE(curvature, 2 * insideCurvature);
    }
}

TEST(SynthesizedClipsTest, RegisteredClipsGiveHeadlessSourcesTheirLengths) {
    AudioClips::Clear();
    RegisterSynthesizedClips();
    for (const std::string& name : SynthesizedClips::Names())
        EXPECT_NE(AudioClips::Find(name), nullptr) << name;
    Scene scene;
    auto* source = scene.CreateObject("Truck")->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = "pickup";
    source->Play();
    // No device is opened here; the source gets its length from the registered clip alone.
    EXPECT_FLOAT_EQ(source->length(), SynthesizedClips::Make("pickup").length);
    AudioClips::Clear();
}

// A 16-bit PCM WAV file of `frames` frames whose samples are `value(frame, channel)`.
template <class Value>
void WriteWav(const std::filesystem::path& file, int channels, int rate, int frames, Value value) {
    // Integers are written in the host's own byte order, so this needs a little-endian machine, as
    // WAV is little-endian.
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t dataBytes = uint32_t(frames * channels * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so a 44-byte header counts as 36 plus the
    // data.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    // Bytes per second, then bytes per frame below. For two.wav these are 8000 * 2 * 2 = 32000 and
    // 4.
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) u16(uint16_t(int16_t(value(f, c))));
}

TEST(WavClipsTest, ReadsPcmAsFloatSamplesAtTheFilesRate) {
    test::TempDir dir("wav");
    WriteWav(dir.path() / "two.wav", 2, 8000, 4000,
             [](int f, int c) { return c == 0 ? 16384 : -8192 + f % 2; });
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(WavClips::Load(dir.path() / "two.wav", "two", clip, error)) << error;
    EXPECT_EQ(clip.name, "two");
    EXPECT_EQ(clip.channels, 2);
    EXPECT_EQ(clip.sampleRate, 8000);
    EXPECT_FLOAT_EQ(clip.length, 0.5f);
    // Samples are interleaved, 4000 frames of 2 channels, while the length counts frames: 4000 /
    // 8000 = 0.5 s.
    ASSERT_EQ(clip.samples.size(), 8000u);
    EXPECT_FLOAT_EQ(clip.samples[0], 0.5f);
    EXPECT_FLOAT_EQ(clip.samples[1], -0.25f);
    // Index 3 is frame 1, channel 1, written as -8191. Dividing by 32768 maps 16-bit values to
    // floats, so 16384 reads as 0.5.
    EXPECT_FLOAT_EQ(clip.samples[3], (-8192.f + 1.f) / 32768.f);
}

TEST(WavClipsTest, AnEmptyDataChunkIsRefusedAsHavingNoSamples) {
    test::TempDir dir("wavempty");
    // With no frames the header is still well formed, so the refusal is about the missing samples
    // and not the format.
    WriteWav(dir.path() / "silent.wav", 1, 22050, 0, [](int, int) { return 0; });
    AudioClip clip;
    std::string error;
    EXPECT_FALSE(WavClips::Load(dir.path() / "silent.wav", "silent", clip, error));
    EXPECT_NE(error.find("has no samples"), std::string::npos) << error;
}

TEST(WavClipsTest, ContentWavsRegisterByNameAndBadOnesAreNamedOnceAndSkipped) {
    test::TempDir root("wavroot");
    test::TempDir outside("wavout");
    std::filesystem::create_directories(root.path() / "audio");
    // The extension is in capitals, and the clip is still found under the plain name "horn".
    WriteWav(root.path() / "audio" / "horn.WAV", 1, 22050, 2205, [](int, int) { return 1000; });
    std::ofstream(root.path() / "audio" / "broken.wav") << "not a sound at all";
    std::ofstream(root.path() / "audio" / "notes.txt") << "ignored";
    // This file is a valid WAV, so only its place outside the root, reached through the link
    // below, can get it refused.
    WriteWav(outside.path() / "far.wav", 1, 22050, 100, [](int, int) { return 0; });
    std::filesystem::create_symlink(outside.path() / "far.wav", root.path() / "audio" / "far.wav");

    AudioClips::Clear();
    LogCapture log;
    EXPECT_EQ(WavClips::RegisterContent(root.path()), 1);
    EXPECT_NEAR(*AudioClips::Length("horn"), 0.1f, 1e-6f);
    EXPECT_FALSE(AudioClips::Find("broken"));
    EXPECT_FALSE(AudioClips::Find("far"));
    // One error each for the broken file and the link; the text file is passed over without one.
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(log.Count("broken.wav"), 1);
    EXPECT_EQ(log.Count("far.wav\" leads outside the content root"), 1);

    test::TempDir empty("wavnone");
    // A root with no audio folder registers nothing and is no error, so the count stays at two.
    EXPECT_EQ(WavClips::RegisterContent(empty.path()), 0);
    EXPECT_EQ(log.Errors().size(), 2u);
    AudioClips::Clear();
}

}  // namespace
}  // namespace wy
