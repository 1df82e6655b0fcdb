/*
 * Lets a bot play the game without a display for a long stretch of game time and prints a table
 * row for each minute of it. Every frame the bot acts, then the session advances one step, and the
 * cost of both is added to running sums that are averaged and cleared at each row. Rows also feed
 * an early and a late window, whose ratios at the end show whether memory or frame cost has grown.
 * The helpers read memory and processor figures from Linux and glibc.
 */
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HeadlessSession.h"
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

// The second number in statm is the resident size in pages: 25,600 pages of 4,096 bytes make 100
// MB. If the file cannot be read the result is 0.
double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What the program has allocated and not freed (main arena and large blocks), whatever the allocator
// keeps mapped besides.
double HeapMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Includes memory that was freed but is still held by the allocator, so the gap to HeapMegabytes
// is what it keeps in reserve.
double ArenaMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.arena + info.hblkhd) / (1024.0 * 1024.0);
}

// This thread's processor time: a frame's own cost, whatever else the machine is running.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Adds the current file and its rotated predecessor, so a rotation does not look like a sudden
// drop. A file that does not exist counts as nothing.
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
    // Text that is not a number gives 0, and the loop below then never runs.
    const double seconds = env ? std::atof(env) : 3600.0;
    const double sampleEvery = 60.0;
    for (auto _ : state) {
        fs::path save = CreateTempDirectory("wy-soak");
        {
            // Lives in an inner block so that the session is gone before its save directory is
            // removed.
            app::GameSession session;
            // Keeps log lines from breaking up the printed table.
            Log::SetEcho(false);
            if (!bench::OpenHeadless(session, save, state)) return;
            int levels = 0;
            // Levels are counted from the bot's wording. If that phrase changes, the count stays 0
            // and the early window never opens.
            app::Autoplay bot(session.scene(), [&](const std::string& line) {
                if (line.find("level moved on") != std::string::npos) ++levels;
            });
            std::printf("%8s %8s %8s %8s %9s %8s %9s %10s %8s %8s %7s\n", "game s", "RSS MB", "heap MB",
                        "mapped", "frame ms", "cpu ms", "log KB", "journal KB", "objects", "items", "levels");
            double frameMs = 0, cpuMs = 0;
            long frames = 0;
            // Means over the first ten minutes after level 0 and over the last ten minutes.
            struct Window {
                double rss = 0, ms = 0;
                int samples = 0;
            } early, late;
            double levelOneAt = -1;
            for (double next = sampleEvery; Time::time() < seconds;) {
                auto t0 = std::chrono::steady_clock::now();
                const double c0 = ThreadCpuMs();
                bot.BeforeFrame();
                session.Step(1);
                cpuMs += ThreadCpuMs() - c0;
                frameMs +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                ++frames;
                // The limit moves on by a fixed 60 s, not from the current time, so the rows do
                // not drift.
                if (Time::time() < next) continue;
                next += sampleEvery;
                int items = 0;
                for (auto* c : session.scene().FindObjectsOfType<game::Collectible>())
                    if (c->gameObject()->activeInHierarchy()) ++items;
                // The windows use processor time per frame, not wall time, so other load on the
                // machine weighs less.
                const double rss = ResidentMegabytes(), ms = cpuMs / double(frames);
                std::printf("%8.0f %8.1f %8.1f %8.1f %9.3f %8.3f %9.1f %10.1f %8zu %8d %7d\n", Time::time(),
                            rss, HeapMegabytes(), ArenaMegabytes(), frameMs / double(frames), ms,
                            Kilobytes(session.saveDir() / "log.txt"),
                            Kilobytes(session.saveDir() / Journal::kFileName), session.scene().objectCount(),
                            items, levels);
                std::fflush(stdout);
                // Noticed only when a row is due, so it can be up to a minute late.
                if (levels >= 1 && levelOneAt < 0) levelOneAt = Time::time();
                if (levelOneAt >= 0 && Time::time() <= levelOneAt + 600.0) {
                    early.rss += rss;
                    early.ms += ms;
                    ++early.samples;
                }
                // By default this starts after 3,000 s. In a short run the windows can overlap:
                // with 900 s and level one at 240, rows from 300 to 840 fall in both.
                if (Time::time() > seconds - 600.0) {
                    late.rss += rss;
                    late.ms += ms;
                    ++late.samples;
                }
                frameMs = cpuMs = 0;
                frames = 0;
            }
            state.counters["levels"] = levels;
            // Without a finished level or a late row there is nothing to compare, and the ratios
            // are left out. A ratio above 1 means growth.
            if (early.samples > 0 && late.samples > 0) {
                state.counters["rss_late_over_early"] =
                    (late.rss / late.samples) / (early.rss / early.samples);
                state.counters["frame_late_over_early"] =
                    (late.ms / late.samples) / (early.ms / early.samples);
            }
        }
        Log::SetEcho(true);
        std::error_code ec;
        fs::remove_all(save, ec);
    }
}
BENCHMARK(BM_SoakTheBotForAnHour)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
