#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/GameSession.h"
#include "app/Options.h"

namespace wy::bench {

// Opens the real scene headless on a save folder; when it does not open, the benchmark is skipped
// with the reason.
inline bool OpenHeadless(app::GameSession& session, const std::filesystem::path& save,
                         benchmark::State& state) {
    app::Options options;
    options.headless = true;
    options.saveDir = save.string();
    if (session.Open(options, "")) return true;
    state.SkipWithError("the scene did not open");
    return false;
}

}  // namespace wy::bench
