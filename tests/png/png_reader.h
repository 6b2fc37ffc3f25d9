#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a test needs of an 8-bit RGBA PNG file, read without the writer's
// help: its size, its pixels, and whether every chunk's CRC holds.
struct PngPicture {
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    bool crcs_hold = false;
    std::vector<std::uint8_t> rgba;  // row by row from the top
    std::string error;               // empty when the file could be read
};

PngPicture read_png(const std::string& path);
