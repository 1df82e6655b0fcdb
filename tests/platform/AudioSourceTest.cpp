/*
 * Plays clips on an audio source inside a real scene and checks how long they sound, with frames
 * stepped by hand rather than by a clock. The fixture registers a clip of known length, puts one
 * source on an object named "Crane", and counts frames until it falls silent. Clip lengths live in
 * the static AudioClips registry that the tests share, so it is cleared around them. The last test
 * uses that registry alone, with no scene.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioWorld.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace wy {
namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioClips::Clear();
        ASSERT_TRUE(AudioClips::SetLength("thud", 0.5f));
        source = scene.CreateObject("Crane")->AddComponent<AudioSource>();
        // Without this the source could start by itself: the "Horn" source, which leaves the flag
        // alone, plays as soon as its object is active.
        source->playOnAwake = false;
    }
    void TearDown() override { AudioClips::Clear(); }
    // Frames of 1/16 s until the source stops; -1 when it still plays after `limit` frames.
    int FramesUntilSilent(int limit = 64) {
        // The frame runs before the check, so the result is at least 1, and the last frame counted
        // is the one that ended the sound.
        for (int frame = 1; frame <= limit; ++frame) {
            scene.RunFrame(1.f / 16.f);
            if (!source->isPlaying()) return frame;
        }
        return -1;
    }

    Scene scene;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, NonLoopingSourceEndsAfterItsClipAtItsPitch) {
    const struct {
        const char* clip;
        float pitch;
        int frames;
    } cases[] = {
        {"thud", 1.f, 8},     // 0.5 s
        {"thud", 2.f, 4},     // twice as fast
        {"whoosh", 1.f, 16},  // not registered: the default length
    };
    for (auto c : cases) {
        source->clip = c.clip;
        source->pitch = c.pitch;
        // The same source is played again for each case without a Stop, so it must start from zero
        // once its clip has run out.
        source->Play();
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(FramesUntilSilent(), c.frames) << c.clip << " at pitch " << c.pitch;
        EXPECT_EQ(source->time(), 0.f);
    }
    EXPECT_EQ(source->playCount(), 3u);
}

TEST_F(AudioSourceTest, LoopingSourceWrapsAndPauseHoldsTheTime) {
    source->clip = "thud";
    source->loop = true;
    source->Play();
    EXPECT_EQ(FramesUntilSilent(12), -1);
    EXPECT_FLOAT_EQ(source->time(), 0.25f);  // 12 frames of 1/16 s is 0.75 s into a 0.5 s loop
    source->Pause();
    // A paused source reports that it is not playing, so the helper returns after one frame, and
    // that frame must not move the time.
    EXPECT_EQ(FramesUntilSilent(4), 1);
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
    source->UnPause();
    scene.RunFrame(1.f / 16.f);
    EXPECT_FLOAT_EQ(source->time(), 0.3125f);
}

TEST_F(AudioSourceTest, OneShotsEndOnTheirOwnAndStopEndsEverything) {
    AudioClips::SetLength("clank", 0.25f);
    source->clip = "thud";
    source->Play();
    source->PlayOneShot("clank", 0.5f);
    source->PlayOneShot("clank");
    ASSERT_EQ(source->oneShots().size(), 2u);
    EXPECT_EQ(source->oneShots()[0].volumeScale, 0.5f);
    // Four frames make 0.25 s, the whole of "clank" but half of "thud", so the one-shots are gone
    // while the main clip plays on.
    for (int i = 0; i < 4; ++i) scene.RunFrame(1.f / 16.f);
    EXPECT_TRUE(source->oneShots().empty());
    EXPECT_TRUE(source->isPlaying());

    source->PlayOneShot("clank");
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->oneShots().empty());

    LogCapture log;
    source->clip.clear();
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains("AudioSource on \"Crane\": Play with no clip"));
}

TEST_F(AudioSourceTest, PlayOnAwakeAndTheLiveLists) {
    GameObject* horn = scene.CreateObject("Horn");
    // Hiding the object before adding components keeps them out of the live lists, so only the
    // fixture's source is counted.
    horn->SetActive(false);
    auto* honk = horn->AddComponent<AudioSource>();
    honk->clip = "thud";
    horn->AddComponent<AudioListener>();
    AudioWorld& world = scene.Service<AudioWorld>();
    EXPECT_EQ(world.sources().size(), 1u);
    EXPECT_EQ(world.listener(), nullptr);

    horn->SetActive(true);
    EXPECT_TRUE(honk->isPlaying());
    EXPECT_EQ(world.sources().size(), 2u);
    EXPECT_NE(world.listener(), nullptr);

    horn->SetActive(false);  // a hidden source goes quiet
    EXPECT_FALSE(honk->isPlaying());
    EXPECT_EQ(world.sources().size(), 1u);
    EXPECT_EQ(world.listener(), nullptr);
}

TEST(AudioClipsTest, LengthComesFromSamplesAndBadClipsAreRefused) {
    AudioClips::Clear();
    AudioClip beep;
    beep.name = "beep";
    beep.sampleRate = 8000;
    beep.channels = 2;
    // 8000 samples over 2 channels are 4000 per channel, which at 8000 Hz last 0.5 s.
    beep.samples.assign(8000, 0.f);
    ASSERT_TRUE(AudioClips::Register(beep));
    EXPECT_FLOAT_EQ(*AudioClips::Length("beep"), 0.5f);
    EXPECT_EQ(AudioClips::Find("beep")->samples.size(), 8000u);

    LogCapture log;
    // 8001 samples cannot be shared evenly between two channels.
    beep.samples.resize(8001);
    EXPECT_FALSE(AudioClips::Register(beep));
    EXPECT_FALSE(AudioClips::SetLength("silence", 0.f));
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_FLOAT_EQ(*AudioClips::Length("beep"), 0.5f);  // the refused one changed nothing
    EXPECT_FALSE(AudioClips::Length("silence"));
    AudioClips::Clear();
}

}  // namespace
}  // namespace wy
