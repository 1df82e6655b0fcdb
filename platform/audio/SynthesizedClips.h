#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace wy {

// The sounds the engine makes itself, so the game is heard without any files.
class SynthesizedClips {
public:
    static constexpr int kSampleRate = 48000;

    // "engine_hum" and "engine_reverse" (seamless loops), "pickup", "brick_loose", "site_complete",
    // "level_complete".
    static std::vector<std::string> Names();
    // The same samples on every run. A name not in Names() gives a clip with no samples (logged).
    static AudioClip Make(std::string_view name);
};

// Makes every synthesised clip and registers it by name; headless too, so lengths are right.
void RegisterSynthesizedClips();

}  // namespace wy
