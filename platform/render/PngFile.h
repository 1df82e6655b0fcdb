#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wy::render {

// 8-bit RGBA pixels, the top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

bool WritePng(const std::filesystem::path& file, const Image& image, std::string& error);
bool ReadPng(const std::filesystem::path& file, Image& out, std::string& error);

}  // namespace wy::render
