// Feeds stored text to the array decoders: the base64 layer directly, and boolean arrays through a
// real store the way a saved game reads them.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "game/core/ArrayPrefs.h"
#include "platform/core/Base64.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool opened = [] {
        fs::path dir = fs::temp_directory_path() / ("wy-fuzz-arrays-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        wy::Log::SetEcho(false);
        return wy::Prefs::Open(dir);
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    if (auto bytes = wy::Base64Decode(text)) {
        if (wy::Base64Encode(*bytes) != text) __builtin_trap();  // decoding accepts only what encoding writes
    }
    if (opened && wy::Prefs::SetString("FuzzArray", text)) {
        std::vector<bool> values = game::ArrayPrefs::GetBoolArray("FuzzArray");
        if (!values.empty() && game::ArrayPrefs::SetBoolArray("FuzzArray", values) &&
            game::ArrayPrefs::GetBoolArray("FuzzArray") != values)
            __builtin_trap();  // what was read is written back unchanged
    }
    return 0;
}
