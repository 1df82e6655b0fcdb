#pragma once
#include <vector>

#include "platform/render/PngFile.h"

namespace wy::render {

// The next smaller level of a texture: each texel the rounded mean of the 2x2 block under it (a side of
// one texel is read twice; an odd side's last texel is left out). Made on the processor, so uploading a
// texture compiles no blit shader in a software driver.
Image HalveImage(const Image& image);

// Every level below `image`, down to 1x1.
std::vector<Image> MipChain(const Image& image);

}  // namespace wy::render
