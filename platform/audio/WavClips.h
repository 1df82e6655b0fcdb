#pragma once
#include <filesystem>
#include <string>

#include "platform/audio/AudioClip.h"

namespace wy {

// WAV files read into clips of float samples (mono or stereo, at the file's own rate).
class WavClips {
public:
    // False with the reason in `error` (naming the file) when the file is not a WAV that can be read.
    static bool Load(const std::filesystem::path& file, const std::string& name, AudioClip& clip,
                     std::string& error);
    // Registers every .wav directly in the content root's audio/ by its file name without extension.
    // Returns how many were registered; each bad file is logged once and skipped. No folder, no clips.
    static int RegisterContent(const std::filesystem::path& contentRoot);
};

}  // namespace wy
