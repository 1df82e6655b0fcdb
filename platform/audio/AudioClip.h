#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wy {

// A sound by name: its length, and the samples when a mixer has made or loaded them.
struct AudioClip {
    std::string name;
    float length = 0.f;  // seconds
    int sampleRate = 0;  // 0 while there are no samples
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1
};

// Every clip the game knows, filled by the mixer (synthesised or loaded). Safe from any thread.
class AudioClips {
public:
    // Playback length of a clip nobody has described yet, so a one-shot still ends.
    static constexpr float kDefaultLength = 1.f;

    // Replaces a clip of the same name. With samples, the length is what they last. False (logged)
    // for a clip with no name, no length, or samples that do not fit its channels.
    static bool Register(AudioClip clip);
    static bool SetLength(std::string_view name, float seconds);
    static std::shared_ptr<const AudioClip> Find(std::string_view name);
    static std::optional<float> Length(std::string_view name);
    // The length playback uses: the registered one, else kDefaultLength (noted once per clip).
    static float PlaybackLength(std::string_view name);
    static std::vector<std::string> Names();
    static void Clear();
};

}  // namespace wy
