#pragma once
#include <string>

namespace wy {

// A Detour status in words: "failure (invalid parameter)", "success (out of nodes)".
std::string DescribeNavStatus(unsigned int status);

}  // namespace wy
