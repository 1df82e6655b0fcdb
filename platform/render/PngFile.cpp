/*
 * Saves and loads 8-bit RGBA images through stb, returning false with a message in `error` on
 * failure.
 */
#include "platform/render/PngFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace wy::render {

bool WritePng(const std::filesystem::path& file, const Image& image, std::string& error) {
    // stb is given the sides and the row stride but not the buffer's length, so a buffer that is
    // too short would be read past its end.
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        error = "no image to write to " + file.string();
        return false;
    }
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool ReadPng(const std::filesystem::path& file, Image& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The 4 asks for RGBA whatever the file holds; `channels` receives the file's own count and
    // goes unused.
    unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        error = "cannot read the image " + file.string() + ": " + stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    // Copied before the free below, since the pixels live in stb's own allocation.
    out.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace wy::render
