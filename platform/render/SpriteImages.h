#pragma once
#include <string_view>
#include <vector>

#include "platform/render/PngFile.h"

namespace wy::render {

// An image a UI element can name. Sliced sprites keep `border` pixels of each edge unstretched.
struct SpriteImage {
    Image image;
    float border = 0.f;
};

// The sprites the game draws without shipping files: shapes and icons by name ("circle", "rounded",
// "coin"...). White ones take their colour from the element's tint. Null for an unknown name.
const SpriteImage* GeneratedSprite(std::string_view name);
std::vector<std::string_view> GeneratedSpriteNames();

// The image in shades of grey: each pixel's brightness (Rec. 601 weights), its alpha unchanged.
Image Greyscale(const Image& image);

}  // namespace wy::render
