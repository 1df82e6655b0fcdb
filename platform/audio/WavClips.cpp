/*
 * Turns WAV files into clips of interleaved float samples by way of SDL's loader and converter.
 * Loading decodes a file into SDL's own buffer, copies it into a larger one, converts it there in
 * place and copies the result into the clip. Registration walks the listed audio folder, loads
 * each usable entry and hands the clip to the shared registry.
 */
#include "platform/audio/WavClips.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/content/ContentPath.h"
#include "platform/core/Log.h"

namespace wy {

// `clip` is assigned after the last check has passed, so a failed load leaves the caller's clip as
// it was.
bool WavClips::Load(const std::filesystem::path& file, const std::string& name, AudioClip& clip,
                    std::string& error) {
    const std::string what = "audio file \"" + file.string() + "\"";
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &data, &bytes)) {
        error = what + " is not a readable WAV: " + SDL_GetError();
        return false;
    }
    // An empty data chunk: SDL hands back no buffer at all, so there is nothing to copy or convert.
    if (bytes == 0 || !data) {
        SDL_FreeWAV(data);
        error = what + " has no samples";
        return false;
    }
    // Mono stays mono and wider layouts are mixed down to two channels; the rate passed below is
    // the same on both sides, so no resampling takes place.
    const int channels = std::min<int>(spec.channels, 2);
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, Uint8(channels),
                          spec.freq) < 0) {
        // The SDL error text is read before the buffer is freed, so the later call cannot replace
        // it.
        error = what + " has samples that cannot be converted: " + SDL_GetError();
        SDL_FreeWAV(data);
        return false;
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate form. For 1000
    // mono frames of 16 bits, 2000 bytes with a len_mult of 2 give 4000, enough for 1000 floats.
    std::vector<Uint8> buffer(size_t(bytes) * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(buffer.data(), data, bytes);
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = int(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = what + " could not be converted to float samples: " + SDL_GetError();
        return false;
    }
    // When no conversion was needed the samples are already floats in this layout, and len_cvt was
    // never filled in. The integer division then drops an incomplete last frame.
    size_t converted = cvt.needed ? size_t(cvt.len_cvt) : size_t(bytes);
    size_t frames = converted / sizeof(float) / size_t(channels);
    if (frames == 0) {
        error = what + " has no samples";
        return false;
    }
    clip = AudioClip{};
    clip.name = name;
    clip.sampleRate = spec.freq;
    clip.channels = channels;
    clip.samples.resize(frames * size_t(channels));
    std::memcpy(clip.samples.data(), buffer.data(), clip.samples.size() * sizeof(float));
    clip.length = float(double(frames) / spec.freq);
    return true;
}

int WavClips::RegisterContent(const std::filesystem::path& contentRoot) {
    std::string listError;
    // Listed the way --check-content lists them, so what it reports is what is skipped here.
    std::vector<content::ListedFile> files =
        content::ListContentFolder(contentRoot, "audio", ".wav", listError);
    // A listing error doesn't end the run; whatever entries came back are still tried.
    if (!listError.empty()) Log::Error("audio: " + listError);
    int registered = 0;
    for (const content::ListedFile& listed : files) {
        if (!listed.problem.empty()) {
            Log::Error("audio file \"" + listed.relative + "\" " + listed.problem);
            continue;
        }
        AudioClip clip;
        std::string error;
        // The stem drops folder and extension, so "audio/horn.wav" is registered as "horn".
        if (!WavClips::Load(listed.file, std::filesystem::path(listed.relative).stem().string(), clip,
                            error)) {
            Log::Error(error);
            continue;
        }
        if (AudioClips::Register(std::move(clip))) ++registered;
    }
    return registered;
}

}  // namespace wy
