/*
 * Builds a texture's smaller levels by repeated halving: each level is averaged from the one
 * before it, not from the full image, until both sides are one texel.
 */
#include "platform/render/MipChain.h"

#include <algorithm>

namespace wy::render {

Image HalveImage(const Image& image) {
    Image out;
    if (image.empty()) return out;
    out.width = std::max(1, image.width / 2);
    out.height = std::max(1, image.height / 2);
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    auto at = [&](int x, int y, int c) {
        // Matters when a source side is one texel, where 2 * x + 1 would read past the end. A
        // width of 5 gives 2 texels, read from columns 0 to 3.
        x = std::min(x, image.width - 1);
        y = std::min(y, image.height - 1);
        return int(image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + size_t(c)]);
    };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                          at(2 * x + 1, 2 * y + 1, c);
                // Adding 2 before dividing rounds to nearest: a sum of 10 gives 3, not 2.
                out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4 + size_t(c)] =
                    uint8_t((sum + 2) / 4);
            }
    return out;
}

std::vector<Image> MipChain(const Image& image) {
    std::vector<Image> levels;
    Image last = image;
    // The input itself is not in the list: 4x2 yields 2x1 and 1x1, while a 1x1 or empty image
    // yields nothing.
    while (!last.empty() && (last.width > 1 || last.height > 1)) {
        last = HalveImage(last);
        levels.push_back(last);
    }
    return levels;
}

}  // namespace wy::render
