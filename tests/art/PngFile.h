#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A PNG file decoded to 8-bit RGBA, with what its header said.
struct PngFile
{
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> rgba;

    std::uint8_t Alpha(int x, int y) const { return rgba[(size_t)(y * width + x) * 4 + 3]; }
    // The four bytes of a pixel, as one value for comparisons.
    std::uint32_t Pixel(int x, int y) const;
};

// False when the file is missing or not a PNG.
bool PngFileRead(const std::string& path, PngFile& png);
