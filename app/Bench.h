#pragma once
#include <string>

#include "app/Options.h"

namespace wy::app {

// `--bench SCENARIO`: "frame" times whole headless frames of the loaded scene; "start" the time from the
// program's start to its first frame drawn; "load" the work of a level load, from the next-level press to
// the new level standing. Exit 2 for an unknown scenario.
int RunBench(const Options& options, const std::string& executablePath);

}  // namespace wy::app
