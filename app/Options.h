#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace wy::app {

// The longest run --seconds (and --at) may ask for: about four months of game time.
inline constexpr double kMaxRunSeconds = 1e7;

// Everything the command line can ask for.
struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    double fixedDt = 1.0 / 60.0;
    uint64_t seed = 1;
    std::string saveDir;
    std::string contentDir;
    std::optional<std::string> scene;  // a demo scene under content/scenes/ in place of the game
    std::string screenshot;
    std::optional<double> screenshotAt;
    bool autoplay = false;
    std::optional<int> untilLevel;  // the bot stops once this level index is being played
    bool checkContent = false;
    bool console = false;
    std::string bench;
    std::string window;
    int windowWidth = 540;  // from --window
    int windowHeight = 960;
    bool fullscreen = false;
};

// Fills `options` from the command line. Returns an exit code when the program should stop now
// (0 after --help, 2 for bad flags, with the message already printed), or nothing to go on.
std::optional<int> ParseOptions(int argc, char** argv, Options& options);

}  // namespace wy::app
