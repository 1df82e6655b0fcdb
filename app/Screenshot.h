#pragma once
#include <filesystem>
#include <string>

#include "app/GameSession.h"
#include "app/Options.h"

namespace wy::app {

constexpr double kDefaultScreenshotSeconds = 3.0;
// The console's pictures: the default window's size.
constexpr int kConsoleShotWidth = 540, kConsoleShotHeight = 960;

// Plays the scene headless-style (fixed step) to --at seconds, renders that frame offscreen and writes the
// PNG. Works with SDL_VIDEODRIVER=offscreen. Exit 1 when there is no GL or the file cannot be written.
int RunScreenshot(const Options& options, const std::string& executablePath);

// The scene as it is now, drawn offscreen at `width` x `height` and written as a PNG (the console's
// `screenshot FILE`). The GL context is made on first use and kept.
bool CaptureScreenshot(Scene& scene, const std::filesystem::path& file, int width, int height,
                       std::string& error);

}  // namespace wy::app
