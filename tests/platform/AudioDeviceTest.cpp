#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SynthesizedClips.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace wy {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(AudioDeviceTest, WithNoDeviceTheGameRunsSilentAndSaysSoOnce) {
    ScopedEnv driver("SDL_AUDIODRIVER", "wy-no-such-driver");
    Scene scene;
    auto* source = scene.CreateObject("Truck")->AddComponent<AudioSource>();
    source->clip = "engine_hum";
    source->Play();
    LogCapture log;
    AudioDevice device;
    EXPECT_FALSE(device.Open());
    EXPECT_FALSE(device.Open());
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(log.Count("audio: no audio device ("), 1);
    EXPECT_EQ(log.Count("the game runs silent"), 1);
    EXPECT_TRUE(log.Errors().empty());
    device.Sync(scene);
    device.Close();
    EXPECT_EQ(device.framesMixed(), 0u);
}

// Skipped where there is no sound card; SDL_AUDIODRIVER=dummy gives one anywhere.
TEST(AudioDeviceTest, AnOpenDeviceMixesWhatTheSceneSyncsWhileSourcesComeAndGo) {
    AudioClips::Clear();
    RegisterSynthesizedClips();
    AudioDevice device;
    if (!device.Open()) GTEST_SKIP() << "no audio device here";
    EXPECT_GT(device.sampleRate(), 0);
    EXPECT_GT(device.bufferFrames(), 0);
    {
        Scene scene;
        scene.CreateObject("Camera")->AddComponent<AudioListener>();
        auto* hum = scene.CreateObject("Truck")->AddComponent<AudioSource>();
        hum->clip = "engine_hum";
        hum->loop = true;
        hum->Play();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (int frame = 0; device.framesMixed() < 4u * uint64_t(device.bufferFrames()) || frame < 30;
             ++frame) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the callback never ran";
            hum->pitch = 0.8f + 0.8f * float(frame % 10) / 10.f;
            if (frame % 3 == 0) hum->PlayOneShot("pickup");
            GameObject* brick = scene.CreateObject("Brick");
            brick->AddComponent<AudioSource>()->clip = "brick_loose";
            scene.Destroy(brick);  // gone at the end of the frame, while its sound may still play
            scene.RunFrame(1.f / 60.f);
            device.Sync(scene);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        device.Sync(scene);
    }
    // The clips outlive their registry entries and the scene while the callback may still read them.
    AudioClips::Clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device.Close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.sampleRate(), 0);
    EXPECT_TRUE(device.Open());  // a closed device opens again
    device.Close();
}

}  // namespace
}  // namespace wy
