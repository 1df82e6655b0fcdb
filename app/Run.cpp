/*
 * Picks exactly one mode from the parsed options and turns its outcome into the process exit code.
 * Content checking, screenshots, benchmarks and the window are handed the options and the program
 * path, while the console, the bot and the plain headless run share a GameSession opened here. The
 * order of the tests in Run is the precedence between flags given together.
 */
#include "app/Run.h"

#include <cmath>
#include <iostream>

#include "app/Autoplay.h"
#include "app/Bench.h"
#include "app/Console.h"
#include "app/DemoScenes.h"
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

// Needs no GameSession, so it can list the errors of content that a game could not load. The list
// goes to stdout as the result of the run, and any error gives 2.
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

// An explicit frame count wins; otherwise the seconds are turned into whole frames. With neither,
// the 30 s default comes to about 1800 frames at the default step of 1/60 s.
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
    // The bot acts before the step so that the frame sees its input, and the level is tested after
    // it, so the run ends on the very frame that reaches the level. Without --until-level the flag
    // stays false and all frames are played.
    for (long i = 0; i < frames && !reached; ++i) {
        bot.BeforeFrame();
        session.Step(1);
        reached = options.untilLevel && bot.ReachedLevel(*options.untilLevel);
    }
    std::cout << bot.Summary() << std::endl;
    // Running out of time is a failure only if a level was asked for.
    if (options.untilLevel && !reached) {
        std::cout << "bot: did not reach level " << *options.untilLevel << " within " << Time::time()
                  << " s of game time" << std::endl;
        return 1;
    }
    return 0;
}

}  // namespace

int Run(const Options& options, const std::string& exe) {
    if (options.checkContent) return CheckContentMode(options, exe);
    // An unknown demo scene is a bad argument, said before any window opens.
    if (std::string error;
        options.scene && !DemoScenePath(ResolveContentDir(options.contentDir, exe), *options.scene, error)) {
        std::cerr << "wreckyard: " << error << "\n";
        return 2;
    }
    if (!options.screenshot.empty()) return RunScreenshot(options, exe);
    if (!options.bench.empty()) return RunBench(options, exe);
    // Either --headless or --console is enough to keep the window from opening.
    if (!options.headless && !options.console && options.bench.empty()) return RunWindowed(options, exe);
    GameSession session;
    if (!session.Open(options, exe)) return session.exitCode();
    // The console is tested before the bot, so --console together with --autoplay gives the
    // console.
    if (options.console) return RunConsole(session, std::cin, std::cout);
    if (options.autoplay) return AutoplayMode(session, options);
    return HeadlessMode(session, options);
}

}  // namespace wy::app
