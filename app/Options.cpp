/*
 * Turns the command line into an Options in two passes. CLI11 first fills the fields and applies
 * the checks that concern one flag alone; the code after the parse then judges number texts and
 * flag combinations. The first problem found is printed to stderr and ends the call with 2, by
 * which time some fields may already be written, so the struct is fit for use only when nothing is
 * returned.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <iostream>

namespace wy::app {

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App cli("Wreckyard: drive, demolish, build.", "wreckyard");
    cli.add_flag("--headless", o.headless, "Run without a window, at a fixed time step");
    // Optional fields stay empty unless their flag is given, so later code can tell a missing
    // limit from a chosen one. Zero is refused here.
    cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::PositiveNumber);
    cli.add_option("--seconds", o.seconds, "Stop after S seconds of game time")->check(CLI::PositiveNumber);
    cli.add_option("--fixed-dt", o.fixedDt, "Headless frame time in seconds (default 1/60)")
        ->check(CLI::Range(0.0001, 1.0 / 3.0));
    // Held as text so that the digits can be judged after the parse; while it is empty, o.seed
    // keeps its default of 1.
    std::string seed;
    cli.add_option("--seed", seed, "Seed of the game's random numbers (0 to 18446744073709551615)");
    cli.add_option("--save-dir", o.saveDir, "Where saved progress, the log and the journal live");
    cli.add_option("--content", o.contentDir, "The content folder to play");
    cli.add_option("--scene", o.scene, "Play the demo scene content/scenes/NAME.json instead of the game");
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the frame at --at seconds");
    cli.add_option("--at", o.screenshotAt, "Game time of the screenshot in seconds")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--autoplay", o.autoplay, "A bot plays the game through input alone");
    cli.add_option("--until-level", o.untilLevel,
                   "With --autoplay: stop once the bot plays level N (8 is the first level again)")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--check-content", o.checkContent, "Load and resolve every template, list every error");
    cli.add_flag("--console", o.console, "Automation console: one command a line on stdin, JSON answers");
    cli.add_option("--bench", o.bench, "Run a benchmark scenario");
    cli.add_option("--window", o.window, "Window size, WxH (default 540x960)");
    cli.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp derives from ParseError, so its handler has to come first, or --help would
        // be reported as a bad flag with code 2. Here exit prints the help and gives 0.
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr
            << "wreckyard: " << e.what() << "\n"
            << "usage: wreckyard [--headless] [--frames N | --seconds S] [--fixed-dt DT] [--seed N]"
               " [--save-dir DIR] [--content DIR] [--scene NAME] [--check-content] [--console] [--autoplay "
               "[--until-level N]]"
               " [--screenshot FILE --at S] [--bench SCENARIO] [--window WxH] [--fullscreen]\n";
        return 2;
    }
    // CLI11 lets "nan" through its range checks and wraps "-1" into an unsigned seed: checked here.
    auto finite = [](const char* flag, const std::optional<double>& v, double most) -> bool {
        // A missing value passes. NaN and infinity fail isfinite, and the limit itself is still
        // allowed: 10000000 passes for --seconds, 10000001 does not.
        if (!v || (std::isfinite(*v) && *v <= most)) return true;
        // The limit is cast to long because a stream would print the double 1e7 as 1e+07.
        std::cerr << "wreckyard: " << flag << " wants a number of seconds up to " << long(most) << ", not "
                  << *v << "\n";
        return false;
    };
    // The range check on --fixed-dt already stops at 1/3, so the limit of 1.0 is not what binds
    // there; the call is for NaN.
    if (!finite("--seconds", o.seconds, kMaxRunSeconds) || !finite("--at", o.screenshotAt, kMaxRunSeconds) ||
        !finite("--fixed-dt", o.fixedDt, 1.0))
        return 2;
    if (!seed.empty()) {
        uint64_t value = 0;
        // from_chars stops at the first character that is not a digit, so the end pointer must be
        // compared too: "12x" yields 12 without an error but stops at the x. One more than the
        // largest seed comes back as an out of range error.
        auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), value);
        if (ec != std::errc() || end != seed.data() + seed.size() || seed.front() == '-' ||
            seed.front() == '+') {
            std::cerr << "wreckyard: --seed wants a whole number from 0 to 18446744073709551615, not '"
                      << seed << "'\n";
            return 2;
        }
        o.seed = value;
    }
    if (o.frames && o.seconds) {
        std::cerr << "wreckyard: --frames and --seconds cannot be used together\n";
        return 2;
    }
    // This tests whether the flag was given, not its value, so --until-level 0 also needs the bot.
    if (o.untilLevel && !o.autoplay) {
        std::cerr << "wreckyard: --until-level needs --autoplay\n";
        return 2;
    }
    if (!o.window.empty()) {
        int w = 0, h = 0;
        char x = 0;
        int used = 0;
        // The %n stores how many characters were read and is not counted in the result, hence 3.
        // Comparing it with the length refuses trailing text: "540x960px" reads 7 of 9 characters.
        if (std::sscanf(o.window.c_str(), "%d%c%d%n", &w, &x, &h, &used) != 3 ||
            size_t(used) != o.window.size() || x != 'x' || w < 64 || h < 64 || w > 16384 || h > 16384) {
            std::cerr << "wreckyard: --window wants WxH such as 540x960 (64 to 16384 each), not '" << o.window
                      << "'\n";
            return 2;
        }
        o.windowWidth = w;
        o.windowHeight = h;
    }
    if (o.scene && (o.autoplay || o.checkContent || !o.bench.empty())) {
        std::cerr << "wreckyard: --scene plays a demo scene in the window, headless, in the console or for a"
                     " screenshot; drop --autoplay, --check-content and --bench\n";
        return 2;
    }
    if (o.screenshotAt && o.screenshot.empty()) {
        std::cerr << "wreckyard: --at needs --screenshot FILE\n";
        return 2;
    }
    // --autoplay is left out of this list on purpose of use: RunScreenshot can let the bot play up
    // to the picture.
    if (!o.screenshot.empty() && (o.headless || o.console || o.checkContent || !o.bench.empty())) {
        std::cerr << "wreckyard: --screenshot runs on its own; drop --headless, --console, --check-content"
                     " and --bench\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace wy::app
