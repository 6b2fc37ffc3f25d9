#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/ega_palette.h"
#include "platform/core/picture.h"

namespace browser {

// A colour as the canvas's RGBA bytes in memory (red first, then green,
// blue, opaque alpha), read as one little-endian word.
constexpr std::uint32_t rgba(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return 0xFF000000u | std::uint32_t{blue} << 16 | std::uint32_t{green} << 8 | red;
}
// The EGA palette so, by colour attribute.
inline constexpr std::array<std::uint32_t, 16> EGA_RGBA = [] {
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = rgba(EGA_PALETTE[i].red, EGA_PALETTE[i].green, EGA_PALETTE[i].blue);
    return colours;
}();

// The page's colours, row by row from the top, as the canvas's image data.
void page_to_rgba(const Page& page, std::span<std::uint32_t, PAGE_PIXELS> pixels);

}  // namespace browser
