#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace png {

// A PNG file of an RGBA picture, `width` x `height`, row by row from the
// top: 8 bits a channel, no interlace, deflated by zlib.
std::vector<std::uint8_t> png_file(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace png
