#include "app/Run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <vector>

#include "app/Autoplay.h"
#include "app/Console.h"
#include "app/GameSession.h"
#include "app/Screenshot.h"
#include "app/WindowedMode.h"
#include "platform/content/Assets.h"
#include "platform/content/CheckContent.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace wy::app {
namespace {

constexpr double kDefaultHeadlessSeconds = 30.0;
constexpr double kDefaultAutoplaySeconds = 900.0;

int CheckContentMode(const Options& options, const std::string& exe) {
    auto root = ResolveContentDir(options.contentDir, exe);
    auto errors = CheckContent(root);
    for (auto& e : errors) std::cout << e.ToString() << "\n";
    if (!errors.empty()) {
        std::cout << "content check: " << errors.size() << " error(s) under " << root.string() << "\n";
        return 2;
    }
    std::cout << "content check: no errors under " << root.string() << "\n";
    return 0;
}

int HeadlessMode(GameSession& session, const Options& options) {
    long frames = options.frames ? *options.frames
                                 : session.FramesCovering(options.seconds.value_or(kDefaultHeadlessSeconds));
    session.Step(frames);
    std::cout << "wreckyard: ran " << Time::frameCount() << " frames (" << Time::time()
              << " s of game time), seed " << options.seed << ", " << session.scene().objectCount()
              << " objects\n";
    return 0;
}

// The bot plays until the time is up or it reaches the level asked for; failing to reach it is an error.
int AutoplayMode(GameSession& session, const Options& options) {
    Autoplay bot(session.scene(), [](const std::string& line) { std::cout << line << std::endl; });
    double seconds = options.seconds ? *options.seconds : kDefaultAutoplaySeconds;
    long frames = options.frames ? *options.frames : session.FramesCovering(seconds);
    bool reached = false;
    for (long i = 0; i < frames && !reached; ++i) {
        bot.BeforeFrame();
        session.Step(1);
        reached =
            options.untilLevel && bot.levelsMovedOn() > 0 && bot.playingLevelIndex() == *options.untilLevel;
    }
    std::cout << bot.Summary() << std::endl;
    if (options.untilLevel && !reached) {
        std::cout << "bot: did not reach level " << *options.untilLevel << " within " << Time::time()
                  << " s of game time" << std::endl;
        return 1;
    }
    return 0;
}

// A whole-frame timing of the loaded scene, for comparing builds.
int BenchMode(GameSession& session, const Options& options) {
    if (options.bench != "frame") {
        std::cerr << "wreckyard: unknown bench scenario '" << options.bench << "' (scenarios: frame)\n";
        return 2;
    }
    long frames = options.frames.value_or(600);
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    for (long i = 0; i < frames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        session.Step(1);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::cout << "bench frame: " << frames << " frames, median " << ms[ms.size() / 2] << " ms, p95 "
              << ms[std::min(ms.size() - 1, ms.size() * 95 / 100)] << " ms\n";
    return 0;
}

}  // namespace

int Run(const Options& options, const std::string& exe) {
    if (options.checkContent) return CheckContentMode(options, exe);
    if (!options.screenshot.empty()) return RunScreenshot(options, exe);
    if (!options.headless && !options.console && options.bench.empty()) return RunWindowed(options, exe);
    GameSession session;
    if (!session.Open(options, exe)) return session.exitCode();
    if (options.console) return RunConsole(session, std::cin, std::cout);
    if (!options.bench.empty()) return BenchMode(session, options);
    if (options.autoplay) return AutoplayMode(session, options);
    return HeadlessMode(session, options);
}

}  // namespace wy::app
