#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "game/items/Collectible.h"
#include "platform/core/BoundedFile.h"
#include "platform/core/Log.h"
#include "platform/core/SaveDirectory.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Journal.h"

namespace {

using namespace wy;
namespace fs = std::filesystem;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double Kilobytes(const fs::path& file) {
    std::error_code ec;
    double total = 0;
    for (const auto& f : {file, BoundedFile::Rotated(file)}) {
        auto size = fs::file_size(f, ec);
        if (!ec) total += double(size);
    }
    return total / 1024.0;
}

// The bot plays on one save for an hour of game time (WY_SOAK_SECONDS to change it), headless at the
// fixed step; every minute of game time it notes memory, the mean frame cost, the log and the journal.
// What a long session accumulates shows as a rising column.
void BM_SoakTheBotForAnHour(benchmark::State& state) {
    const char* env = std::getenv("WY_SOAK_SECONDS");
    const double seconds = env ? std::atof(env) : 3600.0;
    const double sampleEvery = 60.0;
    for (auto _ : state) {
        fs::path save = CreateTempDirectory("wy-soak");
        {
            app::Options options;
            options.headless = true;
            options.saveDir = save.string();
            app::GameSession session;
            Log::SetEcho(false);
            if (!session.Open(options, "")) {
                state.SkipWithError("the game did not open");
                return;
            }
            int levels = 0;
            app::Autoplay bot(session.scene(), [&](const std::string& line) {
                if (line.find("level moved on") != std::string::npos) ++levels;
            });
            std::printf("%8s %8s %9s %9s %10s %8s %8s %7s\n", "game s", "RSS MB", "frame ms", "log KB",
                        "journal KB", "objects", "items", "levels");
            double frameMs = 0;
            long frames = 0;
            double firstLevelRss = 0, lastRss = 0, firstLevelMs = 0, lastMs = 0;
            for (double next = sampleEvery; Time::time() < seconds;) {
                auto t0 = std::chrono::steady_clock::now();
                bot.BeforeFrame();
                session.Step(1);
                frameMs +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                ++frames;
                if (Time::time() < next) continue;
                next += sampleEvery;
                int items = 0;
                for (auto* c : session.scene().FindObjectsOfType<game::Collectible>())
                    if (c->gameObject()->activeInHierarchy()) ++items;
                const double rss = ResidentMegabytes(), ms = frameMs / double(frames);
                std::printf("%8.0f %8.1f %9.3f %9.1f %10.1f %8zu %8d %7d\n", Time::time(), rss, ms,
                            Kilobytes(session.saveDir() / "log.txt"),
                            Kilobytes(session.saveDir() / Journal::kFileName), session.scene().objectCount(),
                            items, levels);
                std::fflush(stdout);
                if (levels >= 1 && firstLevelRss == 0) {
                    firstLevelRss = rss;
                    firstLevelMs = ms;
                }
                lastRss = rss;
                lastMs = ms;
                frameMs = 0;
                frames = 0;
            }
            state.counters["levels"] = levels;
            state.counters["rss_growth_after_level_1"] = firstLevelRss > 0 ? lastRss / firstLevelRss : 0;
            state.counters["frame_growth_after_level_1"] = firstLevelMs > 0 ? lastMs / firstLevelMs : 0;
        }
        Log::SetEcho(true);
        std::error_code ec;
        fs::remove_all(save, ec);
    }
}
BENCHMARK(BM_SoakTheBotForAnHour)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
