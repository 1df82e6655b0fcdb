/*
 * Runs the built game as a separate process through the shell and judges it by its exit code, its
 * error output and the PNG files it writes. RunGame assembles the command and collects the Result;
 * the tests then read the pictures back with ReadPng. Each test works inside its own temporary
 * folder.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/PngFile.h"
#include "support/TempDir.h"

namespace wy {
namespace {

// An exitCode of -1 means that the process did not end by a normal exit.
struct Result {
    int exitCode = -1;
    std::string err;
};

// The real program, with `environment` assignments in front of it.
Result RunGame(const test::TempDir& dir, const std::string& environment, const std::string& args) {
    std::string err = (dir.path() / "stderr.txt").string();
    std::string cmd = environment + " '" + WY_WRECKYARD_EXE + "' " + args + " --save-dir '" +
                      (dir.path() / "save").string() + "' > /dev/null 2> '" + err + "'";
    int status = std::system(cmd.c_str());
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST(Screenshot, WrittenFromTheRunningGameWithoutADisplay) {
    test::TempDir dir("screenshot");
    std::string file = (dir.path() / "shot.png").string();
    Result r =
        RunGame(dir, "SDL_VIDEODRIVER=offscreen", "--screenshot '" + file + "' --at 0.5 --window 270x480");
    // A machine that cannot render skips the test; any other failure with exit code 1 still
    // reaches the assertion below.
    if (r.exitCode == 1 && r.err.find("cannot render") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    render::Image image;
    std::string error;
    ASSERT_TRUE(render::ReadPng(file, image, error)) << error;
    EXPECT_EQ(image.width, 270);
    EXPECT_EQ(image.height, 480);

    // The console draws the scene as it stands.
    std::string consoleShot = (dir.path() / "console.png").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game reads it.
    std::ofstream(dir.path() / "commands.txt") << "step 3\nscreenshot \"" << consoleShot << "\"\nquit\n";
    Result console = RunGame(dir, "SDL_VIDEODRIVER=offscreen",
                             "--headless --console < '" + (dir.path() / "commands.txt").string() + "'");
    EXPECT_EQ(console.exitCode, 0) << console.err;
    ASSERT_TRUE(render::ReadPng(consoleShot, image, error)) << error;
    EXPECT_EQ(image.width, 540);

    Result unwritable =
        RunGame(dir, "SDL_VIDEODRIVER=offscreen", "--screenshot /no/such/dir/shot.png --at 0");
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("cannot write /no/such/dir/shot.png"), std::string::npos) << unwritable.err;
}

TEST(Screenshot, NoGlMeansOneLineAndExitOne) {
    test::TempDir dir("no-gl");
    // SDL's dummy driver has no GL: the window and the screenshot both say so and point to --headless.
    for (const char* args : {"--frames 5", "--screenshot shot.png"}) {
        Result r = RunGame(dir, "SDL_VIDEODRIVER=dummy", args);
        EXPECT_EQ(r.exitCode, 1) << args;
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << args << ": " << r.err;
        // Counting newlines makes a second line of diagnostics a failure too.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
}

}  // namespace
}  // namespace wy
