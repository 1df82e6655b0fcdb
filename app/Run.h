#pragma once
#include <string>

#include "app/Options.h"

namespace wy::app {

// Runs the mode the options ask for and returns the process exit code: 0 done, 1 runtime failure,
// 2 bad arguments or bad content.
int Run(const Options& options, const std::string& executablePath);

}  // namespace wy::app
