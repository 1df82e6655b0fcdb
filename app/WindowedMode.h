#pragma once
#include <string>

#include "app/Options.h"

namespace wy::app {

// The game in an SDL window, paced to Application::targetFrameRate, until the window closes (exit 0).
// Exit 1 when no window or GL context can be made.
int RunWindowed(const Options& options, const std::string& executablePath);

}  // namespace wy::app
