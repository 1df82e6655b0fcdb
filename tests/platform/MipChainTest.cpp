#include <gtest/gtest.h>

#include "platform/render/MipChain.h"

namespace wy::render {
namespace {

// A grey image: one value in every channel of a texel, given row by row.
Image Grey(int width, int height, std::vector<uint8_t> values) {
    Image image{width, height, {}};
    for (uint8_t v : values) image.rgba.insert(image.rgba.end(), {v, v, v, v});
    return image;
}

std::vector<uint8_t> Values(const Image& image) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < image.rgba.size(); i += 4) out.push_back(image.rgba[i]);
    return out;
}

TEST(MipChain, EachTexelIsTheRoundedMeanOfItsBlock) {
    struct Case {
        const char* what;
        Image image;
        int width, height;
        std::vector<uint8_t> values;
    };
    const std::vector<Case> cases = {
        {"2x2 to one", Grey(2, 2, {0, 255, 255, 255}), 1, 1, {191}},
        {"rounding half up", Grey(2, 2, {0, 0, 1, 1}), 1, 1, {1}},
        {"a 4x2 row of blocks", Grey(4, 2, {10, 20, 30, 40, 10, 20, 30, 40}), 2, 1, {15, 35}},
        // Nothing is read past the image: an odd side drops its last texel, a side of one repeats it.
        {"odd width", Grey(3, 1, {0, 0, 100}), 1, 1, {0}},
        {"a single column", Grey(1, 4, {8, 8, 200, 200}), 1, 2, {8, 200}},
    };
    for (const Case& c : cases) {
        Image half = HalveImage(c.image);
        EXPECT_EQ(half.width, c.width) << c.what;
        EXPECT_EQ(half.height, c.height) << c.what;
        EXPECT_EQ(Values(half), c.values) << c.what;
    }
    // The channels are averaged apart.
    Image colour{2, 1, {255, 0, 0, 255, 0, 0, 255, 0}};
    EXPECT_EQ(HalveImage(colour).rgba, (std::vector<uint8_t>{128, 0, 128, 128}));
}

TEST(MipChain, GoesDownToOneTexel) {
    std::vector<Image> levels = MipChain(Grey(8, 2, std::vector<uint8_t>(16, 77)));
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].width, 4);
    EXPECT_EQ(levels[0].height, 1);
    EXPECT_EQ(levels[2].width, 1);
    EXPECT_EQ(levels[2].height, 1);
    EXPECT_EQ(Values(levels[2]), std::vector<uint8_t>{77});
    EXPECT_TRUE(MipChain(Grey(1, 1, {5})).empty());
    EXPECT_TRUE(MipChain(Image{}).empty());
}

}  // namespace
}  // namespace wy::render
